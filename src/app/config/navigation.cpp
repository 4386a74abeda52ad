#include "app/config/navigation.h"

#include <string>

#include "app/config/app_config.h"

namespace vornalith::config {

std::optional<std::string_view> page_origin_path(std::string_view url) {
    const std::string prefix = std::string(kPageScheme) + "://";
    if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
    url.remove_prefix(prefix.size());
    const auto authority_end = url.find_first_of("/?#");
    std::string_view host = url.substr(0, authority_end);
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // A port would follow a colon inside the host text, so exact equality also means no port.
    if (host != kPageHost) return std::nullopt;
    if (authority_end == std::string_view::npos || url[authority_end] != '/') return "/";
    const std::string_view rest = url.substr(authority_end);
    return rest.substr(0, rest.find_first_of("?#"));
}

bool is_allowed_navigation(std::string_view url) { return page_origin_path(url).has_value(); }

}  // namespace vornalith::config

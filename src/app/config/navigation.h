// Where the web view of a window may go: the app's own page origin and nothing else.
#pragma once

#include <optional>
#include <string_view>

namespace vornalith::config {

// The path of a URL on the page origin (scheme "vornalith", host "localhost", no port), "/" when it
// has none, still percent-encoded; none for every other URL. Scheme and host are compared exactly
// as the web view's URL parser leaves them: a host spelled with escapes is another origin to it.
std::optional<std::string_view> page_origin_path(std::string_view url);

// True for a URL on the page origin, whatever its path, query, fragment or user information.
bool is_allowed_navigation(std::string_view url);

}  // namespace vornalith::config

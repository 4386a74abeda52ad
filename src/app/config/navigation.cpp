#include "app/config/navigation.h"

#include <glib.h>

#include <string>

#include "app/config/app_config.h"

namespace vornalith::config {

bool is_allowed_navigation(std::string_view url) {
    const std::string text(url);
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    const bool allowed = scheme && host && kPageScheme == scheme && kPageHost == host && g_uri_get_port(uri) == -1;
    g_uri_unref(uri);
    return allowed;
}

}  // namespace vornalith::config

// Where the web view of a window may go: the app's own page origin and nothing else.
#pragma once

#include <string_view>

namespace vornalith::config {

// True for a URL on the page origin (scheme "vornalith", host "localhost", no port), whatever its
// path, query or fragment; false for every other URL and for text that is no URL.
bool is_allowed_navigation(std::string_view url);

}  // namespace vornalith::config

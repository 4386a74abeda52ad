/*
 * Decides whether a page request may run, by tests that must all pass: the command key is in a
 * sorted table, the page is local, and the window label fits the granted pattern. The table is
 * joined from the command catalogue and the framework keys on first use and kept from then on.
 */
#include "app/permissions.h"

#include <algorithm>

#include "app/catalogue.h"

namespace vornalith {

namespace {

constexpr std::string_view kFrameworkKeys[] = {
    "plugin:clipboard-manager|write_text",
    "plugin:event|emit",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:os|os_type",
    "plugin:window|close",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_maximized",
    "plugin:window|minimize",
    "plugin:window|start_dragging",
    "plugin:window|toggle_maximize",
};
static_assert(std::size(kFrameworkKeys) == kFrameworkKeyCount);

// A shell-style pattern: "*" any run, "?" any one byte, everything else itself.
bool glob_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // A mismatch after a star lets that star take one more byte and tries again. With
            // "m*n" and "main", the star takes "a", then "ai", and the last "n" matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Every grant has the same form: a local page in a window matching this pattern.
constexpr std::string_view kGrantedWindowPattern = "main";

// The catalogue must hold exactly kCommandCount entries: the array has no room for more, and an
// unfilled slot would stay as an empty key.
std::array<std::string_view, kAllowListSize> build_keys() {
    std::array<std::string_view, kAllowListSize> keys{};
    std::size_t n = 0;
    for (const auto& command : command_catalogue()) keys[n++] = command.name;
    for (std::string_view key : kFrameworkKeys) keys[n++] = key;
    // The binary search in check_command_access depends on this order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

const std::array<std::string_view, kAllowListSize>& allowed_command_keys() {
    static const auto keys = build_keys();
    return keys;
}

bool check_command_access(std::string_view key, std::string_view window, ExecutionContext context) {
    const auto& keys = allowed_command_keys();
    if (!std::binary_search(keys.begin(), keys.end(), key)) return false;
    return context == ExecutionContext::Local && glob_match(kGrantedWindowPattern, window);
}

}  // namespace vornalith

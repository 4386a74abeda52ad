// Which commands the page may call: the allow list of every catalogued command and 11 framework
// keys ("plugin:<component>|<command>"), each granted to the window "main" for a page served from
// the app's own origin. Everything else is refused before the dispatcher sees it.
#pragma once

#include <array>
#include <string_view>

#include "app/command_ids.h"

namespace vornalith {

enum class ExecutionContext { Local, Remote };

inline constexpr std::size_t kFrameworkKeyCount = 11;
inline constexpr std::size_t kAllowListSize = kFrameworkKeyCount + kCommandCount;

// The granted keys in byte order.
const std::array<std::string_view, kAllowListSize>& allowed_command_keys();

// The admission check of one request: its command key, the label of the calling window and the
// context of the calling page. The key is matched exactly; the window against the grant's pattern.
bool check_command_access(std::string_view key, std::string_view window, ExecutionContext context);

}  // namespace vornalith

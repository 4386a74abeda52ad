// Scripts the core places in every page before the page's own scripts run.
#pragma once

#include <string_view>

namespace vornalith::platform {

// Main frame only: the `__VORNALITH_IPC__` host object (event queue, operating-system type), the
// link-click opener and the native alert and confirm.
extern const std::string_view kHostScript;
// Every frame: cancels the web view's own find shortcuts and context menu.
extern const std::string_view kShortcutBlockerScript;

}  // namespace vornalith::platform

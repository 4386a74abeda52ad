// What the desktop shell hands to the core besides commands: the launch arguments, those of a
// second launch and files dropped on a window. Each hook runs on the main thread; an unset hook
// ignores its input. Set-up fills them in before the window "main" exists.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_handle.h"

namespace vornalith {

struct ShellHooks {
    // Arguments with the program path first, as raw operating-system strings, and the working directory.
    using Arguments = std::function<void(AppHandle& app, const std::vector<std::string>& argv,
                                         const std::filesystem::path& cwd)>;
    using Drop = std::function<void(AppHandle& app, const std::string& window,
                                    std::vector<std::filesystem::path> paths)>;

    // After the window "main" exists: the program's own launch.
    Arguments launched;
    // A second launch; the window "main" has been brought to the front already.
    Arguments second_launch;
    // A completed drop of files on a window.
    Drop files_dropped;
    // A window is gone; what it had in flight can be dropped.
    std::function<void(AppHandle& app, const std::string& window)> window_destroyed;
};

ShellHooks& shell_hooks();

}  // namespace vornalith

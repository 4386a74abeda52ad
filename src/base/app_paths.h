// Where the program keeps its data and where the user's folders are, resolved from the environment
// with the XDG rules so that tests can point everything into a temporary home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/app_identity.h"

namespace vornalith {

struct AppPaths {
    std::filesystem::path home;       // $HOME
    std::filesystem::path data_dir;   // $XDG_DATA_HOME (or ~/.local/share) / app identifier
    std::filesystem::path config_dir; // $XDG_CONFIG_HOME (or ~/.config) / app identifier
    std::optional<std::filesystem::path> documents_dir;  // XDG documents folder, else ~/Documents

    // Resolves the paths from the process environment; nothing is created.
    static AppPaths from_environment();
};

}  // namespace vornalith

/*
 * Builds the program's folder paths from environment variables, with fallbacks for those that are
 * unset. The home folder is found first because the other folders fall back on it, and the
 * configuration folder in turn locates user-dirs.dirs.
 */
#include "base/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vornalith {

namespace {

// A variable set to the empty text counts as unset, so the callers' fallbacks apply to it too.
std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Tries HOME, then the user database entry of the real user id, and at last the root folder.
std::filesystem::path home_dir() {
    if (auto home = env("HOME")) return *home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// Expands the "$HOME/..." form used by user-dirs.dirs.
std::filesystem::path expand_home(std::string value, const std::filesystem::path& home) {
    // With home /home/u, "$HOME/Docs" becomes /home/u/Docs. The strings are joined as text because
    // path joining would take the rest, which begins with "/", as a new root.
    if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
    return value;
}

// XDG_DOCUMENTS_DIR from the environment, else from user-dirs.dirs.
std::optional<std::filesystem::path> resolve_documents_dir(const std::filesystem::path& home,
                                                           const std::filesystem::path& config_home) {
    if (auto dir = env("XDG_DOCUMENTS_DIR")) return expand_home(*dir, home);
    std::ifstream in(config_home / "user-dirs.dirs");
    std::string line;
    // A missing file yields no lines, so the fallback below applies.
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::filesystem::path dir = expand_home(value, home);
        // A documents folder equal to the home folder means "not set" in the XDG convention.
        if (dir.lexically_normal() == home.lexically_normal()) break;
        return dir;
    }
    return home / "Documents";
}

}  // namespace

AppPaths AppPaths::from_environment() {
    AppPaths paths;
    paths.home = home_dir();
    std::filesystem::path data_home = env("XDG_DATA_HOME").value_or((paths.home / ".local/share").string());
    std::filesystem::path config_home = env("XDG_CONFIG_HOME").value_or((paths.home / ".config").string());
    paths.data_dir = data_home / std::string(kAppIdentifier);
    paths.config_dir = config_home / std::string(kAppIdentifier);
    paths.documents_dir = resolve_documents_dir(paths.home, config_home);
    return paths;
}

}  // namespace vornalith

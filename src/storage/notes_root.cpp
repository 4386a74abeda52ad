#include "storage/notes_root.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "storage/settings.h"

namespace vornalith {

namespace {

std::optional<std::filesystem::path> canonical_of(const std::filesystem::path& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::filesystem::path canonical(resolved);
    std::free(resolved);
    return canonical;
}

}  // namespace

Result<std::filesystem::path> default_notes_root(const AppPaths& paths) {
    if (!paths.documents_dir || paths.documents_dir->empty()) {
        return Failure{"Unable to locate the Documents directory: no Documents directory is configured"};
    }
    return *paths.documents_dir / kNotesFolderName;
}

Result<std::filesystem::path> configured_notes_root(const AppStorage& storage, const AppPaths& paths) {
    auto value = get_setting(storage, setting_keys::kNotesRoot);
    if (!value) return value.failure();
    if (!*value) return default_notes_root(paths);
    const std::string& text = **value;
    if (text.empty() || text.front() != '/') return Failure{"Configured notes root must be an absolute path."};
    return std::filesystem::path(text);
}

Result<std::filesystem::path> ensure_notes_root(const AppStorage& storage, const AppPaths& paths, bool create) {
    auto root = configured_notes_root(storage, paths);
    if (!root) return root;
    struct stat info {};
    if (create && ::stat(root->c_str(), &info) != 0) {
        std::error_code ec;
        std::filesystem::create_directories(*root, ec);
        if (ec) return Failure{"Failed to create notes directory: " + ec.message()};
    }
    if (::lstat(root->c_str(), &info) != 0) {
        return Failure{"Cannot inspect notes directory: " + std::string(std::strerror(errno))};
    }
    if (!S_ISDIR(info.st_mode)) return Failure{"Notes root must be a non-symlink directory."};
    auto canonical = canonical_of(*root);
    if (!canonical) return Failure{"Cannot resolve notes directory: " + std::string(std::strerror(errno))};
    if (canonical->native() == "/") return Failure{"Notes root cannot be a filesystem root."};
    if (!paths.home.empty()) {
        if (auto home = canonical_of(paths.home)) {
            if (paths_equal(*home, *canonical)) return Failure{"Notes root cannot be the user profile directory."};
            // A folder above the home folder would make every file of the user a jotta.
            auto above = is_inside_root(*home, *canonical);
            if (above && *above) return Failure{"Notes root cannot be a folder that contains the user profile directory."};
        }
    }
    return std::move(*canonical);
}

}  // namespace vornalith

/*
 * Works out which folder holds the notes and decides whether it may be used. The configured path
 * is read from the settings or built from the Documents folder, then checked on disk, resolved and
 * passed through the place rule. A folder the user picks takes a separate path to the same rule
 * before it is stored. The rule compares resolved paths, so both paths resolve links first.
 */
#include "storage/notes_root.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "storage/settings.h"

namespace vornalith {

namespace {

// realpath needs the whole path to exist and allocates its answer, which is freed after the copy.
// On failure errno is left for `ensure_notes_root` to report.
std::optional<std::filesystem::path> canonical_of(const std::filesystem::path& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::filesystem::path canonical(resolved);
    std::free(resolved);
    return canonical;
}

// Every save of a jotta meets this refusal, so it names the folder and the way out.
std::string not_a_folder_refusal(const std::filesystem::path& root, bool is_link) {
    const std::string what = is_link ? " is a symbolic link; put the folder it points to in its place (a link may point"
                                       " the other way)"
                                     : " is not a folder; move that file away";
    return "Notes root must be a non-symlink directory: " + lossy_path_text(root) + what +
           ", or keep the text elsewhere with Save As.";
}

}  // namespace

Result<std::filesystem::path> default_notes_root(const AppPaths& paths) {
    if (!paths.documents_dir || paths.documents_dir->empty()) {
        return Failure{"Unable to locate the Documents directory: no Documents directory is configured"};
    }
    return *paths.documents_dir / kNotesFolderName;
}

// The default applies only when the setting has no row. A failed read is passed on, since falling
// back would quietly switch to another folder, and an empty or relative text is refused.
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
    // stat follows links, so a link to an existing folder counts as present and nothing is
    // created; the lstat check then refuses it.
    if (create && ::stat(root->c_str(), &info) != 0) {
        std::error_code ec;
        std::filesystem::create_directories(*root, ec);
        if (ec) return Failure{"Failed to create notes directory: " + ec.message()};
    }
    // lstat looks at the last component itself, which is how a link is told from a real folder.
    // Links higher up in the path are allowed and resolved below.
    if (::lstat(root->c_str(), &info) != 0) {
        return Failure{"Cannot inspect notes directory: " + std::string(std::strerror(errno))};
    }
    if (!S_ISDIR(info.st_mode)) return Failure{not_a_folder_refusal(*root, S_ISLNK(info.st_mode))};
    auto canonical = canonical_of(*root);
    if (!canonical) return Failure{"Cannot resolve notes directory: " + std::string(std::strerror(errno))};
    if (auto refused = check_notes_root_place(*canonical, paths, "Notes root cannot be the user profile directory.")) {
        return Failure{*refused};
    }
    return std::move(*canonical);
}

// Expects a resolved path, because a link could hide where the folder really is. With home
// /home/user, the folders / and /home are refused, /home/user is refused with `home_refusal`, and
// /home/user/Notes passes.
Status check_notes_root_place(const std::filesystem::path& canonical, const AppPaths& paths,
                              std::string_view home_refusal) {
    if (canonical == canonical.root_path()) return "Notes root cannot be a filesystem root.";
    if (paths.home.empty()) return std::nullopt;
    auto home = canonical_of(paths.home);
    if (!home) return std::nullopt;
    if (paths_equal(*home, canonical)) return std::string(home_refusal);
    // A folder above the home folder would make every file of the user a jotta.
    auto above = is_inside_root(*home, canonical);
    // If the comparison gives no answer, the folder is not refused.
    if (above && *above) return "Notes root cannot be a folder that contains the user profile directory.";
    return std::nullopt;
}

// An existing folder is resolved through its links, so picking a link yields its target. For a
// name that does not exist yet only the parent can be resolved: if /data links to /mnt/data,
// picking /data/new gives /mnt/data/new.
Result<std::filesystem::path> validate_chosen_notes_root(const std::filesystem::path& chosen, const AppPaths& paths) {
    std::error_code error;
    std::filesystem::path candidate = std::filesystem::canonical(chosen, error);
    if (!error) {
        if (!std::filesystem::is_directory(candidate)) return Failure{"Notes root must be a directory."};
    } else {
        // Any failure to resolve leads here, not just a missing folder. A path without a parent or
        // without a part below the root has nothing to append to.
        if (!chosen.has_relative_path() || !chosen.has_parent_path()) {
            return Failure{"Notes root cannot be a filesystem root."};
        }
        auto parent = std::filesystem::canonical(chosen.parent_path(), error);
        if (error) return Failure{"Notes root parent directory does not exist."};
        if (!chosen.has_filename()) return Failure{"Notes root must name a directory."};
        candidate = parent / chosen.filename();
    }
    if (auto refused = check_notes_root_place(candidate, paths,
                                              "Notes root cannot be your home directory itself; choose a subfolder.")) {
        return Failure{*refused};
    }
    return candidate;
}

Result<std::string> choose_notes_root(const AppStorage& storage, const AppPaths& paths,
                                      const std::filesystem::path& chosen) {
    auto candidate = validate_chosen_notes_root(chosen, paths);
    if (!candidate) return candidate.failure();
    std::error_code error;
    // Needs the folder to exist, which validation alone does not demand: a new name passes above
    // but fails here until the folder has been created.
    auto canonical = std::filesystem::canonical(chosen, error);
    if (error) return Failure{"Cannot resolve selected notes folder: " + error.message()};
    std::string text = lossy_path_text(canonical);
    // Writes directly, because `validate_app_setting` refuses this key.
    if (auto failed = write_setting(storage, setting_keys::kNotesRoot, text)) return Failure{*failed};
    return text;
}

}  // namespace vornalith

// The notes folder that holds the jottas: the configured `notes_root` setting, else "Vornalith" in
// the user's Documents folder; and the one rule of where it may be, which the configured folder and
// a folder the user picks both pass.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/path_rules.h"
#include "base/result.h"
#include "storage/app_storage.h"

namespace vornalith {

inline constexpr const char* kNotesFolderName = "Vornalith";

// The notes root as configured (the disk is not consulted).
Result<std::filesystem::path> configured_notes_root(const AppStorage& storage, const AppPaths& paths);
// Documents folder / "Vornalith".
Result<std::filesystem::path> default_notes_root(const AppPaths& paths);
// The canonical notes root after the rules: a real directory (no symbolic link), not "/", not the
// home folder nor a folder above it. With `create`, a missing folder is created first.
Result<std::filesystem::path> ensure_notes_root(const AppStorage& storage, const AppPaths& paths, bool create);

// The place rule on a canonical folder: not a filesystem root, not the home folder of `paths` (then
// `home_refusal`) and not a folder above it. A home folder that cannot be resolved is not checked.
Status check_notes_root_place(const std::filesystem::path& canonical, const AppPaths& paths,
                              std::string_view home_refusal);

// A folder picked as the notes folder: an existing directory, or a new name in an existing folder,
// passing the place rule. Answers the candidate folder.
Result<std::filesystem::path> validate_chosen_notes_root(const std::filesystem::path& chosen, const AppPaths& paths);

// Validates the picked folder and stores it as the `notes_root` setting; answers the stored text.
Result<std::string> choose_notes_root(const AppStorage& storage, const AppPaths& paths,
                                      const std::filesystem::path& chosen);

}  // namespace vornalith

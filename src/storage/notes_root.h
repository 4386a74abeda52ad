// The notes folder that holds the jottas: the configured `notes_root` setting, else "Vornalith" in
// the user's Documents folder; and the rules every use of it passes.
#pragma once

#include <filesystem>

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

}  // namespace vornalith

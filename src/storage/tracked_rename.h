// Moving a renamed jotta's tracked-file record to its new path, keeping its source, creation time
// and the time the program last wrote it.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "storage/app_storage.h"

namespace vornalith {

// Updates the old path's row to the new path's facts, or inserts a jotta row when there was none.
// A row left under the new path by a file that vanished from disk gives way first.
Status move_tracked_file_row(const AppStorage& storage, const std::filesystem::path& old_path,
                             const std::filesystem::path& new_path);

}  // namespace vornalith

// Bringing the tracked files in line with the disk before the recent-files list is served: files
// that appeared in the notes folder become jottas, rows of jottas that are gone are dropped, every
// row's facts are refreshed. And the newest rows of the list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/app_paths.h"
#include "base/result.h"
#include "storage/app_storage.h"
#include "storage/tracked_files.h"

namespace vornalith {

// Only a file that is really gone loses its row: a permission error or an unmounted disk keeps it.
bool tracked_file_is_gone(const std::filesystem::path& path, bool follow_links);

// Failures of single files are reported on standard error and skipped; the answer is the failure
// that stops the refresh of the rows.
Status reconcile_tracked_files(const AppStorage& storage, const AppPaths& paths);

// At most `limit` rows, the most recently changed first (then by name and path key).
Result<std::vector<TrackedFileRow>> recent_tracked_rows(const AppStorage& storage, std::int64_t limit);

// Absent: 50; 0: 1; above 200: 200.
std::int64_t recent_files_limit(std::optional<std::uint64_t> requested);

}  // namespace vornalith

// The sidebar's library search: query, candidates from the tracked files and the notes folder,
// content pass, scores, order and limit. The store is reached through the callbacks of
// LibraryStore, so the engine needs no database of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "search/content.h"
#include "search/query.h"
#include "search/records.h"
#include "search/walk.h"
#include "text/result.h"

namespace vornalith::search {

struct TrackedFile {
    std::string path;  // display text
    std::string source;
    std::optional<std::uint64_t> size_bytes;
    std::optional<std::int64_t> file_modified_app_at;
    std::optional<std::int64_t> file_modified_disk_at;
    // The path's exact bytes when they are not `path` (a name that is not UTF-8).
    std::string disk_path;

    const std::string& on_disk() const { return disk_path.empty() ? path : disk_path; }
};

struct LibraryStore {
    // Every tracked row, newest first.
    std::function<Result<std::vector<TrackedFile>>()> list_tracked_files;
    // The notes folder setting (not checked for existence).
    std::function<Result<std::string>()> configured_notes_root;
    PathKeyFn make_path_key;
    std::function<std::int64_t()> now_millis;
};

struct LibraryRequest {
    std::string query;
    std::string filter_mode;  // "unified", "jottas" or "local"; any other text searches tracked names only
    std::size_t limit = 80;
    QueryFlags flags;
    WalkLimits walk;
    // File texts kept between searches (absent: every search reads every file).
    FileTextCache* cache = nullptr;
};

// The ordered rows, at most `limit`, without read grants; or one error sentence.
Result<std::vector<SearchResultRow>> search_library(const LibraryRequest& request, const LibraryStore& store,
                                                    const SearchCancelToken& cancel);

// The extension of a file name: the text after its last "." (a leading "." does not count).
std::optional<std::string> file_extension(std::string_view file_name);

}  // namespace vornalith::search

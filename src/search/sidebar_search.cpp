/*
 * Runs one sidebar search for a window and answers its hits as JSON rows. The request is
 * registered in the state, which hands back a token; the search then runs on callbacks that read
 * the tracked files and the notes root from storage. Each hit is classified again by its path and
 * needs a grant from the registry before it becomes a row. A failed search fails the call, while a
 * hit that fails a later check is only dropped.
 */
#include "search/sidebar_search.h"

#include <algorithm>
#include <exception>

#include "base/path_rules.h"
#include "documents/registry/document_registry.h"
#include "search/library.h"
#include "storage/app_storage.h"
#include "storage/notes_root.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

// The callbacks hold `storage` and `paths` by reference, so the returned store must not outlive
// either of them.
search::LibraryStore library_store(const AppStorage& storage, const AppPaths& paths) {
    using search::TrackedFile;
    return {
        [&storage]() -> Result<std::vector<TrackedFile>> {
            auto rows = list_tracked_files(storage);
            if (!rows) return rows.failure();
            std::vector<TrackedFile> out;
            out.reserve(rows->size());
            for (auto& row : *rows) {
                // A null or negative size becomes "no size": casting -1 straight to unsigned would
                // report 18446744073709551615 bytes.
                auto size = row.size_bytes && *row.size_bytes >= 0
                                ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*row.size_bytes))
                                : std::nullopt;
                // Worked out before the next statement moves `row.path` away. An empty text means
                // that the key and the path are the same.
                std::string disk_path = row.path_key == row.path ? std::string() : row.disk_path().string();
                out.push_back({std::move(row.path), std::move(row.source), size, row.file_modified_app_at,
                               row.file_modified_disk_at, std::move(disk_path)});
            }
            return out;
        },
        [&storage, &paths]() -> Result<std::string> {
            auto root = configured_notes_root(storage, paths);
            if (!root) return root.failure();
            return root->string();
        },
        [](const std::string& path) { return make_path_key(path); },
        [] { return now_millis(); },
    };
}

std::optional<DocumentSource> source_of(std::string_view text) {
    if (text == "jottas") return DocumentSource::Jottas;
    if (text == "local") return DocumentSource::Local;
    return std::nullopt;
}

}  // namespace

std::size_t effective_search_limit(std::optional<std::uint64_t> limit) {
    // The clamp runs in 64 bits before the cast, so a large value cannot wrap where size_t is
    // narrower: 0 gives 1, 5000 gives 200.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(limit.value_or(80), 1, 200));
}

Result<nlohmann::ordered_json> search_sidebar_files(const AppStorage& storage, const AppPaths& paths,
                                                    DocumentRegistry& documents, SidebarSearchState& state,
                                                    std::string_view window, const SidebarSearchRequest& request) {
    search::LibraryRequest library;
    library.query = request.query;
    library.filter_mode = request.filter_mode;
    library.limit = effective_search_limit(request.limit);
    library.flags = {request.case_sensitive, request.whole_word, request.use_regex};
    library.cache = &state.text_cache();

    const auto token = state.begin(window, request.request_id);
    // The optional lets the result be built inside the try block and read after it.
    std::optional<Result<std::vector<search::SearchResultRow>>> found;
    try {
        found.emplace(search::search_library(library, library_store(storage, paths), token));
    } catch (const std::exception& error) {
        // The entry stays: the search did not end normally.
        return Failure{std::string("Failed to join sidebar search task: ") + error.what()};
    }
    // Reached when the search returns a failure too; an exception is what skips it.
    state.finish(window, request.request_id);
    if (!*found) return found->failure();

    auto rows = nlohmann::ordered_json::array();
    // With `create` false a search never makes the folder. The result is handed on unchecked, so
    // an unusable root does not end the search here.
    const auto notes_root = ensure_notes_root(storage, paths, false);
    for (const auto& row : **found) {
        const auto source = source_of(row.source);
        if (!source) continue;
        auto classified = classify_document_path(notes_root, row.disk_path);
        // The stored source must still match where the path belongs now: a row tracked as "local"
        // whose path now classifies as Jottas is left out.
        if (!classified || classified->second != *source) continue;
        // The page opens a result with this grant, so it carries the rights an open gives.
        auto grant = documents.authorize_document_path(window, classified->first, *source,
                                                       DocumentPermissions::for_source(*source));
        if (!grant) continue;
        rows.push_back(search::to_json(row, grant->document_id, grant->generation));
    }
    return rows;
}

}  // namespace vornalith

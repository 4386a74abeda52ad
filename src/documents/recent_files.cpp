/*
 * Builds the recent-files answer in a fixed order: clear leftovers, reconcile the rows with the
 * disk, then read them and grant each one to the asking window. A row that fails on its own is
 * left out, while a storage failure ends the call.
 */
#include "documents/recent_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "documents/io/atomic_writer.h"
#include "documents/registry/document_access.h"
#include "storage/notes_root.h"
#include "storage/tracked_sync.h"

namespace vornalith {

Result<nlohmann::ordered_json> sync_notes_tracking(const AppStorage& storage, const AppPaths& paths,
                                                   DocumentRegistry& registry, std::string_view window,
                                                   std::int64_t limit) {
    // Temporary files of saves that died are removed nowhere else.
    if (auto root = configured_notes_root(storage, paths)) remove_dead_temp_files(*root);
    if (auto error = reconcile_tracked_files(storage, paths)) return Failure{*error};
    // The limit applies before the rows are filtered, so the answer can hold fewer entries than
    // `limit`.
    auto rows = recent_tracked_rows(storage, limit);
    if (!rows) return rows.failure();
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& row : *rows) {
        struct stat info {};
        if (::stat(row.disk_path().c_str(), &info) != 0) {
            // A failed `stat` alone does not delete the row; that needs `tracked_file_is_gone` to
            // agree. The row is skipped either way, and a failed delete is ignored.
            if (tracked_file_is_gone(row.disk_path(), true)) (void)delete_tracked_file_key(storage, row.path_key);
            continue;
        }
        // The registry reuses the grant of the same window and path, so asking for the list again
        // gives the same document id.
        auto grant = check_tracked_file_authorized(storage, paths, registry, window, row);
        if (!grant) {
            std::fprintf(stderr, "Skipping unauthorized recent file: %s\n", grant.error().c_str());
            continue;
        }
        auto entry = row.to_json();
        entry["document_id"] = grant->document_id;
        entry["document_generation"] = grant->generation;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void emit_recent_updated(EventSink& events) { events.emit_all("files://recent-updated", "saved"); }

void emit_recent_changed(EventSink& events) { events.emit_all("files://recent-updated", nullptr); }

}  // namespace vornalith

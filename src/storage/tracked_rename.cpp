/*
 * Moves a tracked row from one path key to another in up to three statements on one connection:
 * clear the target key, update the old row, and insert a new row if the update matched nothing.
 * The new path's facts are probed once and shared by the update and the insert. The new path is
 * read from disk, so size and disk time are filled only if the file is already there.
 */
#include "storage/tracked_rename.h"

#include "base/path_rules.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

// The second condition protects the row itself when old and new path have the same key; without it
// the row would be deleted just before its own update.
constexpr const char* kDropStale = "DELETE FROM tracked_files WHERE path_key = ?1 AND path_key <> ?2";
// Source, creation time and app time are not in the SET list, which is how they survive the move.
constexpr const char* kUpdate =
    "UPDATE tracked_files SET path_key = ?1, path = ?2, file_name = ?3, extension = ?4, size_bytes = ?5, "
    "file_modified_disk_at = ?6, language = ?7, updated_at = ?8 WHERE path_key = ?9";
constexpr const char* kInsert =
    "INSERT INTO tracked_files ( path_key, path, file_name, extension, source, size_bytes, file_modified_disk_at, "
    "language, created_at, updated_at ) VALUES (?1, ?2, ?3, ?4, 'jottas', ?5, ?6, ?7, ?8, ?8)";

// Binds the new path's facts as ?1 to ?8 and runs the statement.
Status run_with_facts(sqlite::Connection& connection, const char* sql, const TrackedFileProbe& probe,
                      const std::string& language, std::int64_t now, const std::string* old_key) {
    auto statement = connection.prepare(sql);
    if (!statement) return statement.error();
    Status error = bind_probe_facts(*statement, probe, language, now);
    // Only the update has a ?9. Binding it on the insert would fail as out of range, so the insert
    // passes a null `old_key`.
    if (!error && old_key) error = statement->bind(9, std::string_view(*old_key));
    if (error) return error;
    if (statement->step() == sqlite::Statement::Step::Error) return statement->error_message();
    return std::nullopt;
}

}  // namespace

Status move_tracked_file_row(const AppStorage& storage, const std::filesystem::path& old_path,
                             const std::filesystem::path& new_path) {
    auto old_key = make_path_key(old_path);
    if (!old_key) return old_key.error();
    auto probe = probe_tracked_file(new_path);
    if (!probe) return probe.error();
    const std::string language = language_for_file_name(new_path);
    const std::int64_t now = now_millis();
    auto connection = open_connection(storage);
    if (!connection) return connection.error();

    // This has to come before the update, which would otherwise run into the row already holding
    // the new key.
    auto stale = connection->prepare(kDropStale);
    if (!stale) return "Failed to update renamed file row: " + stale.error();
    Status error = stale->bind(1, std::string_view(probe->path_key));
    if (!error) error = stale->bind(2, std::string_view(*old_key));
    if (!error && stale->step() == sqlite::Statement::Step::Error) error = stale->error_message();
    if (error) return "Failed to update renamed file row: " + *error;

    if (auto failed = run_with_facts(*connection, kUpdate, *probe, language, now, &*old_key)) {
        return "Failed to update renamed file row: " + *failed;
    }
    // The count belongs to the latest completed change on this connection, so it has to be read
    // before another write. Zero means the old path had no row.
    if (connection->changes() > 0) return std::nullopt;
    if (auto failed = run_with_facts(*connection, kInsert, *probe, language, now, nullptr)) {
        return "Failed to insert renamed file row: " + *failed;
    }
    return std::nullopt;
}

}  // namespace vornalith

/*
 * Brings `tracked_files` in line with the disk and answers the list of recent files. A sync first
 * compares the notes folder's listing with the stored jotta rows, adding rows for new files and
 * dropping those that are gone or duplicated. It then goes over the stored rows, jottas and local
 * files alike, and rewrites those whose facts have changed. Problems in the first stage go to
 * stderr and the second stage still runs; the second returns its first database or probe error to
 * the caller. Rows that already match are not written, so their `updated_at` stays put.
 */
#include "storage/tracked_sync.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "storage/notes_root.h"
#include "text/unicode.h"

namespace vornalith {

namespace {

constexpr const char* kJottaMap = "SELECT path_key, path FROM tracked_files WHERE source = 'jottas'";
// Same column order as TrackedFileRow::from_statement expects, as in the recent files query below.
constexpr const char* kReadRow =
    "SELECT path, file_name, extension, language, source, size_bytes, file_modified_app_at, file_modified_disk_at, "
    "updated_at, path_key FROM tracked_files WHERE path_key = ?1";
// A conflict turns an existing local row into a jotta. `created_at` and `file_modified_app_at` are
// left out of the SET list and so keep their values.
constexpr const char* kJottaUpsert =
    "INSERT INTO tracked_files ( path_key, path, file_name, extension, source, size_bytes, file_modified_disk_at, "
    "language, created_at, updated_at ) VALUES (?1, ?2, ?3, ?4, 'jottas', ?5, ?6, ?7, ?8, ?8) "
    "ON CONFLICT(path_key) DO UPDATE SET path = excluded.path, file_name = excluded.file_name, "
    "extension = excluded.extension, source = 'jottas', size_bytes = excluded.size_bytes, "
    "file_modified_disk_at = excluded.file_modified_disk_at, "
    "language = COALESCE(excluded.language, tracked_files.language), updated_at = excluded.updated_at";
// ?1 to ?8 follow bind_probe_facts, which is why the key in the WHERE clause is ?1; ?9 is the
// source name.
constexpr const char* kRefresh =
    "UPDATE tracked_files SET path = ?2, file_name = ?3, extension = ?4, size_bytes = ?5, file_modified_disk_at = ?6, "
    "language = COALESCE(?7, language), updated_at = ?8, source = ?9 WHERE path_key = ?1";
// The app time wins whenever it is set, even over a later disk time: app 500 and disk 900 sorts as
// 500. A row with neither sorts as 0. File name and then key break ties, so the order is stable
// between calls.
constexpr const char* kRecent =
    "SELECT path, file_name, extension, language, source, size_bytes, file_modified_app_at, file_modified_disk_at, "
    "updated_at, path_key FROM tracked_files ORDER BY COALESCE(file_modified_app_at, file_modified_disk_at, 0) DESC, "
    "file_name ASC, path_key ASC LIMIT ?1";

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// The path with every link in it followed; itself when that fails.
std::filesystem::path canonical_or_self(const std::filesystem::path& path) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical;
}

// The regular files at the top of the notes folder whose names are UTF-8 and not hidden.
std::vector<std::filesystem::path> list_notes_folder(const AppStorage& storage, const AppPaths& paths, bool& listed) {
    std::vector<std::filesystem::path> files;
    // `listed` turns true only once the folder has been opened and read. Callers need it to tell
    // an empty folder from one that could not be reached, since both give an empty vector.
    listed = false;
    auto root = configured_notes_root(storage, paths);
    if (!root) {
        report("sync_notes_tracking: failed to resolve notes root: " + root.error());
        return files;
    }
    struct stat info {};
    if (::stat(root->c_str(), &info) != 0) return files;
    // Saves track canonical paths: a notes folder reached through a link would otherwise give every
    // file a second row.
    const std::filesystem::path folder = canonical_or_self(*root);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.' || !text::is_valid_utf8(name)) continue;
        const auto path = folder / std::string(name);
        // lstat looks at the entry itself, so a link is skipped even when it points to a regular
        // file. Entries that vanish during the listing are skipped as well.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back(path);
    }
    ::closedir(dir);
    listed = true;
    return files;
}

// Maps each jotta's key to its display path. The key is used for matching and deleting, the
// display path only for messages.
Result<std::map<std::string, std::string>> load_jotta_map(const AppStorage& storage) {
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    auto statement = connection->prepare(kJottaMap);
    if (!statement) return Failure{"Failed to prepare jottas path map query: " + statement.error()};
    std::map<std::string, std::string> map;
    // A failure before the first row is reported as a failed query, a later one as a failed row.
    bool first = true;
    for (;;) {
        const auto step = statement->step();
        if (step == sqlite::Statement::Step::Done) break;
        if (step == sqlite::Statement::Step::Error) {
            return Failure{(first ? "Failed to execute jottas path map query: " : "Failed to parse jottas path map row: ") +
                           statement->error_message()};
        }
        first = false;
        auto key = statement->text(0);
        auto path = statement->text(1);
        if (!key) return Failure{"Failed to parse jottas path map row: " + key.error()};
        if (!path) return Failure{"Failed to parse jottas path map row: " + path.error()};
        map.emplace(std::move(*key), std::move(*path));
    }
    return map;
}

Result<std::optional<TrackedFileRow>> read_row(sqlite::Connection& connection, const std::string& key) {
    auto statement = connection.prepare(kReadRow);
    if (!statement) return statement.failure();
    if (auto error = statement->bind(1, std::string_view(key))) return Failure{*error};
    const auto step = statement->step();
    if (step == sqlite::Statement::Step::Error) return Failure{statement->error_message()};
    if (step == sqlite::Statement::Step::Done) return std::optional<TrackedFileRow>();
    auto row = TrackedFileRow::from_statement(*statement);
    if (!row) return row.failure();
    return std::optional<TrackedFileRow>(std::move(*row));
}

// Compares what a sync would write. Times such as `updated_at` and the app time are left out,
// because including `updated_at` would make every row look changed.
bool row_matches(const TrackedFileRow& row, const TrackedFileProbe& probe, std::string_view source,
                 const std::string& language) {
    return row.path == probe.path && row.file_name == probe.file_name && row.extension == probe.extension &&
           row.size_bytes == probe.size_bytes && row.file_modified_disk_at == probe.file_modified_disk_at &&
           row.source == source && row.language == language;
}

// A listed file that has no jotta row yet (or a local row) becomes a jotta row.
Status upsert_listed_jotta(const AppStorage& storage, const std::filesystem::path& path) {
    auto probe = probe_tracked_file(path);
    if (!probe) return probe.error();
    const std::string language = language_for_file_name(path);
    auto connection = open_connection(storage);
    if (!connection) return connection.error();
    // Looks the key up whatever its source, since the caller's map holds only jotta rows and the
    // file may be tracked as local.
    auto existing = read_row(*connection, probe->path_key);
    if (!existing) return "Failed to read tracked file for sync: " + existing.error();
    if (*existing && row_matches(**existing, *probe, "jottas", language)) return std::nullopt;
    auto statement = connection->prepare(kJottaUpsert);
    if (!statement) return "Failed to upsert jottas file for sync: " + statement.error();
    Status error = bind_probe_facts(*statement, *probe, language, now_millis());
    if (!error && statement->step() == sqlite::Statement::Step::Error) error = statement->error_message();
    if (error) return "Failed to upsert jottas file for sync: " + *error;
    return std::nullopt;
}

void reconcile_jottas(const AppStorage& storage, const AppPaths& paths) {
    bool listed = false;
    const auto files = list_notes_folder(storage, paths, listed);
    // Stopping here keeps the rows of an unreachable notes folder, for instance on a drive that is
    // not mounted, from being judged against an empty listing.
    if (!listed) return;
    auto map = load_jotta_map(storage);
    if (!map) {
        report("sync_notes_tracking: failed to read tracked files: " + map.error());
        return;
    }
    std::set<std::string> listed_keys;
    for (const auto& path : files) {
        auto key = make_path_key(path);
        if (!key) {
            report("sync_notes_tracking: failed to normalize path '" + lossy_path_text(path) + "': " + key.error());
            continue;
        }
        // The key is recorded even if the row exists already, because the duplicate check below
        // needs the keys of the whole listing.
        listed_keys.insert(*key);
        // Erasing tells whether a jotta row exists and also removes it from the leftovers. Its
        // facts are not checked here; refresh_rows does that.
        if (map->erase(*key) > 0) continue;
        if (auto error = upsert_listed_jotta(storage, path)) {
            report("sync_notes_tracking: failed to upsert '" + lossy_path_text(path) + "': " + *error);
        }
    }
    // By key, the path's exact bytes (the stored path is display text); a row under another spelling
    // of a listed file is a duplicate.
    for (const auto& [key, stored_path] : *map) {
        // Being absent from the listing is not enough for deletion, since a hidden file or a jotta
        // in a subfolder is not listed either. Suppose /home/notes links to /data/notes and a.md
        // is listed there: a row keyed /home/notes/a.md resolves to the listed /data/notes/a.md
        // and is dropped as a duplicate.
        if (!tracked_file_is_gone(key, false) && !listed_keys.contains(canonical_or_self(key).native())) continue;
        if (auto error = delete_tracked_file_key(storage, key)) {
            report("sync_notes_tracking: failed to delete tracked file '" + stored_path + "': " + *error);
        }
    }
}

Status refresh_rows(const AppStorage& storage, const AppPaths& paths) {
    auto rows = list_tracked_files(storage);
    if (!rows) return rows.error();
    // Resolved once before the loop, because doing it for each row would read the settings
    // database every time.
    const auto notes_root = ensure_notes_root(storage, paths, false);
    for (const auto& row : *rows) {
        auto classified = classify_document_path(notes_root, row.disk_path());
        // A row whose file cannot be classified, such as a local file that is missing now, stays
        // as it is and the pass goes on.
        if (!classified) continue;
        const auto& [canonical, source] = *classified;
        auto probe = probe_tracked_file(canonical);
        if (!probe) return probe.error();
        const std::string language = language_for_file_name(canonical);
        auto connection = open_connection(storage);
        if (!connection) return connection.error();
        // The row is read again under the canonical path's key, which can differ from the key of
        // the listed row when a link is involved. If no row has that key, nothing is written and
        // none is created.
        auto existing = read_row(*connection, probe->path_key);
        if (!existing) return "Failed to read tracked file for refresh: " + existing.error();
        const std::string_view source_name = document_source_name(source);
        if (!*existing || row_matches(**existing, *probe, source_name, language)) continue;
        auto statement = connection->prepare(kRefresh);
        if (!statement) return "Failed to refresh tracked file: " + statement.error();
        Status error = bind_probe_facts(*statement, *probe, language, now_millis());
        if (!error) error = statement->bind(9, source_name);
        if (!error && statement->step() == sqlite::Statement::Step::Error) error = statement->error_message();
        if (error) return "Failed to refresh tracked file: " + *error;
    }
    return std::nullopt;
}

}  // namespace

bool tracked_file_is_gone(const std::filesystem::path& path, bool follow_links) {
    struct stat info {};
    // errno is looked at only after a failed call. A missing file or a path component that is not
    // a folder counts as gone; other errors, such as denied access, do not, so callers keep the
    // row. A dangling link is gone when links are followed and present when they are not.
    const int result = follow_links ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    return result != 0 && (errno == ENOENT || errno == ENOTDIR);
}

Status reconcile_tracked_files(const AppStorage& storage, const AppPaths& paths) {
    // The order matters: rows added here are already in the list that refresh_rows loads, and
    // dropped ones no longer are.
    reconcile_jottas(storage, paths);
    return refresh_rows(storage, paths);
}

// `limit` goes to SQLite unchanged, where a negative LIMIT means no limit; recent_files_limit
// gives a value within bounds.
Result<std::vector<TrackedFileRow>> recent_tracked_rows(const AppStorage& storage, std::int64_t limit) {
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    auto statement = connection->prepare(kRecent);
    if (!statement) return Failure{"Failed to prepare recent files query: " + statement.error()};
    if (auto error = statement->bind(1, limit)) return Failure{"Failed to execute recent files query: " + *error};
    std::vector<TrackedFileRow> rows;
    for (;;) {
        const auto step = statement->step();
        if (step == sqlite::Statement::Step::Done) break;
        if (step == sqlite::Statement::Step::Error) {
            return Failure{(rows.empty() ? "Failed to execute recent files query: " : "Failed to parse recent file row: ") +
                           statement->error_message()};
        }
        auto row = TrackedFileRow::from_statement(*statement);
        if (!row) return Failure{"Failed to parse recent file row: " + row.error()};
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::int64_t recent_files_limit(std::optional<std::uint64_t> requested) {
    if (!requested) return 50;
    // Clamping happens while the value is still unsigned, so a huge request cannot turn negative
    // in the cast. 0 becomes 1, 120 stays and 5000 becomes 200.
    return static_cast<std::int64_t>(std::clamp<std::uint64_t>(*requested, 1, 200));
}

}  // namespace vornalith

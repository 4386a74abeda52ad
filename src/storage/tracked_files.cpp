/*
 * Turns a path into the facts stored in `tracked_files` and reads, writes and deletes rows there.
 * Both inserting functions go through one shared writer, which probes the file, works out its
 * language, opens a connection and runs a single INSERT whose conflict clause decides what happens
 * to an existing row. Readers share one column list, and its order has to agree with the positions
 * the row decoder uses. Rows are found by path key, the normalised path's exact bytes, while the
 * other path texts may be lossy. A second group of functions decides whether a path counts as a
 * jotta or a local file.
 */
#include "storage/tracked_files.h"

#include <sys/stat.h>

#include "base/path_rules.h"
#include "langdetect/langdetect.h"
#include "storage/notes_root.h"
#include "text/unicode.h"

namespace vornalith {

namespace {

// TrackedFileRow::from_statement reads these columns by position, 0 for `path` through 9 for
// `path_key`, so a change of order here has to be made there too. The trailing space lets a WHERE
// or ORDER BY clause be appended directly.
constexpr const char* kRowColumns =
    "SELECT path, file_name, extension, language, source, size_bytes, file_modified_app_at, file_modified_disk_at, "
    "updated_at, path_key FROM tracked_files ";

// ?1 to ?8 are filled by bind_probe_facts and ?9 is the source. ?8, the current time, is used
// three times, so a new row starts with equal app, creation and update times. The callers append
// an ON CONFLICT clause after the trailing space.
constexpr const char* kTrackInsert =
    "INSERT INTO tracked_files ( path_key, path, file_name, extension, size_bytes, file_modified_disk_at, language, "
    "file_modified_app_at, created_at, updated_at, source ) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?8, ?9) ";

// The last component's raw bytes; none for the root or a trailing "..".
std::optional<std::string> last_component(const std::filesystem::path& path) {
    // Trailing slashes go first, so "/a/b/" gives "b". The size check keeps a lone "/", whose part
    // after the slash is empty and therefore yields no name.
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const std::size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

// The part after the last dot of a name; none when the only dot leads the name or nothing follows it.
std::optional<std::string> extension_of(const std::string& name) {
    // "a.tar.gz" gives "gz", while ".profile" and "name." give nothing. The split is made on raw
    // bytes and the result is converted to display text afterwards.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return lossy_path_text(std::filesystem::path(name.substr(dot + 1)));
}

// Failures to probe the file or open the database are returned as they are; failures of the
// statement get the caller's prefix. `inserted` may be null and is written only after the
// statement has succeeded.
Status write_row(const AppStorage& storage, const std::filesystem::path& path, DocumentSource source,
                 const char* conflict_clause, std::string_view error_prefix, bool* inserted) {
    auto probe = probe_tracked_file(path);
    if (!probe) return probe.error();
    const std::string language = language_for_file_name(path);
    const std::int64_t now = now_millis();
    auto connection = open_connection(storage);
    if (!connection) return connection.error();
    auto statement = connection->prepare(std::string(kTrackInsert) + conflict_clause);
    if (!statement) return std::string(error_prefix) + statement.error();
    // A Status holds the error text, so a set value means failure, the reverse of a Result.
    // Parameter 9 is bound only if the first eight went in.
    Status error = bind_probe_facts(*statement, *probe, language, now);
    if (!error) error = statement->bind(9, document_source_name(source));
    if (error) return std::string(error_prefix) + *error;
    if (statement->step() == sqlite::Statement::Step::Error) return std::string(error_prefix) + statement->error_message();
    // With DO NOTHING a conflict changes no row, so a count of 1 means that the row is new. A DO
    // UPDATE clause would also count 1 for an existing row, which is why the upsert passes no
    // flag.
    if (inserted) *inserted = connection->changes() == 1;
    return std::nullopt;
}

}  // namespace

nlohmann::ordered_json TrackedFileRow::to_json() const {
    // An empty optional becomes JSON null, so the member is still present in the object.
    auto optional = [](const auto& value) { return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(); };
    return {{"path", path},
            {"file_name", file_name},
            {"extension", optional(extension)},
            {"language", language},
            {"source", source},
            {"size_bytes", optional(size_bytes)},
            {"file_modified_app_at", optional(file_modified_app_at)},
            {"file_modified_disk_at", optional(file_modified_disk_at)},
            {"updated_at", updated_at}};
}

// Every column is read and checked before anything is moved into the row, and the first bad column
// ends the read with its error. For the optional columns the check is for a failed read: a NULL
// passes it and leaves the field empty.
Result<TrackedFileRow> TrackedFileRow::from_statement(const sqlite::Statement& statement) {
    TrackedFileRow row;
    auto path = statement.text(0);
    if (!path) return path.failure();
    auto file_name = statement.text(1);
    if (!file_name) return file_name.failure();
    auto extension = statement.optional_text(2);
    if (!extension) return extension.failure();
    auto language = statement.text(3);
    if (!language) return language.failure();
    auto source = statement.text(4);
    if (!source) return source.failure();
    auto size = statement.optional_integer(5);
    if (!size) return size.failure();
    auto app_at = statement.optional_integer(6);
    if (!app_at) return app_at.failure();
    auto disk_at = statement.optional_integer(7);
    if (!disk_at) return disk_at.failure();
    auto updated = statement.integer(8);
    if (!updated) return updated.failure();
    auto key = statement.text(9);
    if (!key) return key.failure();
    row.path = std::move(*path);
    row.file_name = std::move(*file_name);
    row.extension = std::move(*extension);
    row.language = std::move(*language);
    row.source = std::move(*source);
    // This dereference unwraps the Result only; what is assigned is still an optional and may be
    // empty.
    row.size_bytes = *size;
    row.file_modified_app_at = *app_at;
    row.file_modified_disk_at = *disk_at;
    row.updated_at = *updated;
    row.path_key = std::move(*key);
    return row;
}

Result<TrackedFileProbe> probe_tracked_file(const std::filesystem::path& path) {
    auto normalized = normalize_absolute_path(path);
    if (!normalized) return normalized.failure();
    TrackedFileProbe probe;
    // The key keeps the native bytes and `path` is the lossy text of the same path. Two names that
    // differ only in invalid bytes can share a display text but still have different keys.
    probe.path_key = normalized->native();
    probe.path = lossy_path_text(*normalized);
    const auto name = last_component(*normalized);
    // A path without a last component, such as "/", uses its whole text as the file name and gets
    // no extension.
    probe.file_name = name ? lossy_path_text(std::filesystem::path(*name)) : probe.path;
    if (name) probe.extension = extension_of(*name);
    struct stat info {};
    // stat follows links, so size and time are those of the target. When it fails, for whatever
    // reason, both stay empty and the probe still succeeds.
    if (::stat(normalized->c_str(), &info) == 0) {
        probe.size_bytes = static_cast<std::int64_t>(info.st_size);
        // Times before 1970 are left empty. Others become whole milliseconds with the rest cut
        // off: 12 s and 345,678,900 ns give 12,345.
        if (info.st_mtim.tv_sec >= 0) {
            probe.file_modified_disk_at =
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
        }
    }
    return probe;
}

Status bind_probe_facts(sqlite::Statement& statement, const TrackedFileProbe& probe, std::string_view language,
                        std::int64_t now) {
    // The first failing bind skips the rest, so its error is the one returned. The order is a
    // contract with the SQL texts that number ?1 to ?8 this way.
    Status error = statement.bind(1, std::string_view(probe.path_key));
    if (!error) error = statement.bind(2, std::string_view(probe.path));
    if (!error) error = statement.bind(3, std::string_view(probe.file_name));
    if (!error) error = statement.bind(4, probe.extension);
    if (!error) error = statement.bind(5, probe.size_bytes);
    if (!error) error = statement.bind(6, probe.file_modified_disk_at);
    if (!error) error = statement.bind(7, language);
    if (!error) error = statement.bind(8, now);
    return error;
}

std::string language_for_file_name(const std::filesystem::path& path) {
    const auto name = last_component(path);
    // The UTF-8 check comes before the detector, which is therefore given only valid names.
    if (!name || !text::is_valid_utf8(*name)) return "text";
    return langdetect::language_from_file_name(*name).value_or("text");
}

Result<bool> track_opened_file(const AppStorage& storage, const std::filesystem::path& path, DocumentSource source) {
    bool inserted = false;
    if (auto error = write_row(storage, path, source, "ON CONFLICT(path_key) DO NOTHING",
                               "Failed to track opened file: ", &inserted)) {
        return Failure{*error};
    }
    return inserted;
}

Status upsert_tracked_file(const AppStorage& storage, const std::filesystem::path& path, DocumentSource source) {
    // `created_at` is missing from the SET list, so an existing row keeps it. The app time is
    // overwritten with now, so calling this marks the file as just written by the program.
    return write_row(storage, path, source,
                     "ON CONFLICT(path_key) DO UPDATE SET path = excluded.path, file_name = excluded.file_name, "
                     "extension = excluded.extension, source = excluded.source, size_bytes = excluded.size_bytes, "
                     "file_modified_disk_at = excluded.file_modified_disk_at, file_modified_app_at = "
                     "excluded.file_modified_app_at, language = COALESCE(excluded.language, tracked_files.language), "
                     "updated_at = excluded.updated_at",
                     "Failed to upsert tracked file: ", nullptr);
}

// No row is a success holding an empty optional, so callers have to test both the Result and the
// optional inside it.
Result<std::optional<TrackedFileRow>> read_tracked_file(const AppStorage& storage, const std::filesystem::path& path) {
    auto key = make_path_key(path);
    if (!key) return key.failure();
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    auto failed = [](const std::string& error) { return Failure{"Failed to read tracked file: " + error}; };
    auto statement = connection->prepare(std::string(kRowColumns) + "WHERE path_key = ?1");
    if (!statement) return failed(statement.error());
    if (auto error = statement->bind(1, *key)) return failed(*error);
    switch (statement->step()) {
        case sqlite::Statement::Step::Done: return std::optional<TrackedFileRow>();
        case sqlite::Statement::Step::Error: return failed(statement->error_message());
        case sqlite::Statement::Step::Row: break;
    }
    auto row = TrackedFileRow::from_statement(*statement);
    if (!row) return failed(row.error());
    return std::optional<TrackedFileRow>(std::move(*row));
}

Result<std::vector<TrackedFileRow>> list_tracked_files(const AppStorage& storage) {
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    // Without the ORDER BY, SQLite promises no particular row order.
    auto statement = connection->prepare(std::string(kRowColumns) + "ORDER BY updated_at DESC");
    if (!statement) return Failure{"Failed to prepare tracked files query: " + statement.error()};
    std::vector<TrackedFileRow> rows;
    while (true) {
        const auto step = statement->step();
        if (step == sqlite::Statement::Step::Done) break;
        if (step == sqlite::Statement::Step::Error) {
            // An error in the middle discards the rows already collected; callers get the full
            // list or a failure.
            return Failure{"Failed to parse tracked file row: " + statement->error_message()};
        }
        auto row = TrackedFileRow::from_statement(*statement);
        if (!row) return Failure{"Failed to parse tracked file row: " + row.error()};
        rows.push_back(std::move(*row));
    }
    return rows;
}

Status delete_tracked_file_row(const AppStorage& storage, const std::filesystem::path& path) {
    auto key = make_path_key(path);
    if (!key) return key.error();
    // The path is turned into a key first, so different spellings that normalise alike address the
    // same row.
    return delete_tracked_file_key(storage, *key);
}

Status delete_tracked_file_key(const AppStorage& storage, std::string_view path_key) {
    auto connection = open_connection(storage);
    if (!connection) return connection.error();
    auto statement = connection->prepare("DELETE FROM tracked_files WHERE path_key = ?1");
    if (!statement) return "Failed to delete tracked file: " + statement.error();
    if (auto error = statement->bind(1, path_key)) return "Failed to delete tracked file: " + *error;
    // Step::Done is the normal end of a DELETE, whether or not a row matched, so only Step::Error
    // counts as failure.
    if (statement->step() == sqlite::Statement::Step::Error) {
        return "Failed to delete tracked file: " + statement->error_message();
    }
    return std::nullopt;
}

Result<DocumentSource> parse_tracked_source(std::string_view text) {
    if (text == "jottas") return DocumentSource::Jottas;
    if (text == "local") return DocumentSource::Local;
    return Failure{"Tracked file has an invalid source classification."};
}

Result<std::pair<std::filesystem::path, DocumentSource>> classify_document_path(const AppStorage& storage,
                                                                               const AppPaths& paths,
                                                                               const std::filesystem::path& path) {
    // An unresolved notes folder is passed on as a failed Result; the overload below handles that
    // case.
    return classify_document_path(ensure_notes_root(storage, paths, false), path);
}

Result<std::pair<std::filesystem::path, DocumentSource>> classify_document_path(
    const Result<std::filesystem::path>& notes_root, const std::filesystem::path& path) {
    auto canonical = validate_document_path(path);
    if (!canonical) return canonical.failure();
    // The path has already been validated, so a bad document path is still an error even when the
    // notes folder is unknown.
    if (!notes_root) return std::pair{std::move(*canonical), DocumentSource::Local};
    // This has to run before `canonical` is moved into the answer, since it still reads the path.
    // A failure here is returned and does not fall back to Local.
    auto inside = is_inside_root(*canonical, *notes_root);
    if (!inside) return inside.failure();
    return std::pair{std::move(*canonical), *inside ? DocumentSource::Jottas : DocumentSource::Local};
}

}  // namespace vornalith

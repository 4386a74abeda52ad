/*
 * Opens tuned SQLite connections and prepares the database at start-up. Preparation makes the data
 * directory, opens a first connection, applies the schema and then seeds two settings, in that
 * order because each step needs the one before. It can run at every start: existing tables,
 * indexes and setting values are left as they are. What it returns is just the path, and its own
 * connection closes on return.
 */
#include "storage/app_storage.h"

#include <sqlite3.h>

#include <system_error>

namespace vornalith {

namespace {

// How long a statement waits for a lock held by another connection before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// IF NOT EXISTS looks at the name alone, so a column changed here does not reach a table that
// already exists. The last index sorts by an expression, and a query must use the same COALESCE to
// profit from it: a row with no app time and disk time 500 sorts at 500, one with neither at 0.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS app_settings ( key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at INTEGER NOT "
    "NULL );"
    "CREATE TABLE IF NOT EXISTS tracked_files ( path_key TEXT PRIMARY KEY, path TEXT NOT NULL, file_name TEXT NOT "
    "NULL, extension TEXT, language TEXT, source TEXT NOT NULL CHECK (source IN ('jottas', 'local')), size_bytes "
    "INTEGER, file_modified_app_at INTEGER, file_modified_disk_at INTEGER, created_at INTEGER NOT NULL, updated_at "
    "INTEGER NOT NULL );"
    "CREATE INDEX IF NOT EXISTS idx_tracked_files_recent ON tracked_files(file_modified_app_at DESC, updated_at "
    "DESC);"
    "CREATE INDEX IF NOT EXISTS idx_tracked_files_modified ON tracked_files(file_modified_disk_at DESC, updated_at "
    "DESC);"
    "CREATE INDEX IF NOT EXISTS idx_tracked_files_recency ON tracked_files(COALESCE(file_modified_app_at, "
    "file_modified_disk_at, 0) DESC, file_name ASC, path_key ASC);";

// DO NOTHING keeps a value the user has already chosen.
constexpr const char* kSeed =
    "INSERT INTO app_settings (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO NOTHING";

// Returns the bare SQLite message; `initialize_store` puts the name of the setting in front.
Status seed_setting(sqlite::Connection& connection, std::string_view key, std::string_view value) {
    auto statement = connection.prepare(kSeed);
    if (!statement) return statement.error();
    if (auto error = statement->bind(1, key)) return error;
    if (auto error = statement->bind(2, value)) return error;
    if (auto error = statement->bind(3, now_millis())) return error;
    if (statement->step() == sqlite::Statement::Step::Error) return statement->error_message();
    return std::nullopt;
}

}  // namespace

Result<sqlite::Connection> open_connection(const std::filesystem::path& database) {
    sqlite3* handle = nullptr;
    // NOMUTEX leaves the connection without its own lock, so two threads must not use one
    // connection at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    // The connection object closes the handle on every path below, also when the open itself failed.
    const int opened = sqlite3_open_v2(database.c_str(), &handle, flags, nullptr);
    sqlite::Connection connection(handle);
    if (opened != SQLITE_OK) {
        // The handle is null when SQLite could not even allocate it; then the result code is the
        // sole source of a message.
        return Failure{"Failed to open SQLite database: " +
                       std::string(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened))};
    }
    sqlite3_extended_result_codes(handle, 1);
    if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
        return Failure{"Failed to open SQLite database: " + connection.error_message()};
    }
    // The busy timeout is set earlier because these statements may already meet a lock. WAL mode
    // is stored in the database file, but the two settings after it belong to the connection and
    // must be repeated at each open.
    if (auto error = connection.execute("PRAGMA journal_mode='WAL'")) return Failure{"Failed to enable WAL mode: " + *error};
    if (auto error = connection.execute("PRAGMA foreign_keys='ON'")) {
        return Failure{"Failed to enable foreign keys: " + *error};
    }
    if (auto error = connection.execute("PRAGMA synchronous='NORMAL'")) {
        return Failure{"Failed to tune SQLite synchronous mode: " + *error};
    }
    return connection;
}

Result<AppStorage> initialize_store(const AppPaths& paths) {
    // An empty directory would leave a relative file name, and the database would land in the
    // working directory.
    if (paths.data_dir.empty()) return Failure{"Unable to resolve app data directory: no data directory is known"};
    std::error_code ec;
    std::filesystem::create_directories(paths.data_dir, ec);
    if (ec) return Failure{"Failed to create app data directory: " + ec.message()};

    AppStorage storage{paths.data_dir / kDatabaseFileName};
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    if (auto error = connection->execute(kSchema)) return Failure{"Failed to run SQLite migrations: " + *error};
    if (auto error = seed_setting(*connection, "default_line_ending", "lf")) {
        return Failure{"Failed to initialize default line ending: " + *error};
    }
    if (auto error = seed_setting(*connection, "default_encoding", "utf-8")) {
        return Failure{"Failed to initialize default encoding: " + *error};
    }
    return storage;
}

}  // namespace vornalith

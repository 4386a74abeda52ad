// The database file: where it lives, how every connection is opened and tuned, the schema and the
// seeded defaults. The store keeps no connection open: every operation opens its own with
// `open_connection` and closes it when done, on whatever thread it runs.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/result.h"
#include "storage/sqlite.h"

namespace vornalith {

inline constexpr const char* kDatabaseFileName = "vornalith.sqlite3";

// Shared state object `storage`: nothing but the path of the database file.
struct AppStorage {
    std::filesystem::path database_path;
};

// Opens (creating when missing) and tunes one connection: WAL, foreign keys, synchronous NORMAL,
// 5000 ms busy timeout.
Result<sqlite::Connection> open_connection(const std::filesystem::path& database);
inline Result<sqlite::Connection> open_connection(const AppStorage& storage) {
    return open_connection(storage.database_path);
}

// Creates the data directory and the database, applies the schema and seeds the default line ending
// and encoding. Run once at start-up, before `AppStorage` is registered.
Result<AppStorage> initialize_store(const AppPaths& paths);

}  // namespace vornalith

// The remembered jottas and local files: one `tracked_files` row per path key, with the facts of the
// file on disk and its language from the file name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/document_source.h"
#include "base/result.h"
#include "storage/app_storage.h"

namespace vornalith {

// The facts about one file that a write into `tracked_files` needs. A missing file can be probed:
// only its size and disk time are then empty.
struct TrackedFileProbe {
    std::string path_key;
    std::string path;       // normalised, as lossy text
    std::string file_name;  // last component as lossy text (the whole path when there is none)
    std::optional<std::string> extension;
    std::optional<std::int64_t> size_bytes;
    std::optional<std::int64_t> file_modified_disk_at;
};

struct TrackedFileRow {
    std::string path;
    std::string file_name;
    std::optional<std::string> extension;
    std::string language;
    std::string source;
    std::optional<std::int64_t> size_bytes;
    std::optional<std::int64_t> file_modified_app_at;
    std::optional<std::int64_t> file_modified_disk_at;
    std::int64_t updated_at = 0;
    // The exact bytes of the path: `path` is display text, which for a name that is not UTF-8
    // names no file.
    std::string path_key;

    // Where the file is on disk.
    std::filesystem::path disk_path() const { return path_key.empty() ? path : path_key; }
    // The nine members before `path_key`, in column order, snake_case.
    nlohmann::ordered_json to_json() const;
    // Reads columns 0..9 of a row in the column order above.
    static Result<TrackedFileRow> from_statement(const sqlite::Statement& statement);
};

Result<TrackedFileProbe> probe_tracked_file(const std::filesystem::path& path);
// Binds a row's facts as ?1 to ?8: path key, path, file name, extension, size, disk time, language,
// now (the statements that write rows number their parameters alike).
Status bind_probe_facts(sqlite::Statement& statement, const TrackedFileProbe& probe, std::string_view language,
                        std::int64_t now);
// The language the file name implies, "text" when none (or the name is not UTF-8).
std::string language_for_file_name(const std::filesystem::path& path);

// Inserts a row unless the path key has one; true when a row was inserted.
Result<bool> track_opened_file(const AppStorage& storage, const std::filesystem::path& path, DocumentSource source);
// Inserts or replaces the row (keeping `created_at`), with `file_modified_app_at` = now.
Status upsert_tracked_file(const AppStorage& storage, const std::filesystem::path& path, DocumentSource source);
Result<std::optional<TrackedFileRow>> read_tracked_file(const AppStorage& storage, const std::filesystem::path& path);
// Every row, newest `updated_at` first.
Result<std::vector<TrackedFileRow>> list_tracked_files(const AppStorage& storage);
// A missing row is no failure.
Status delete_tracked_file_row(const AppStorage& storage, const std::filesystem::path& path);
// The row stored under exactly this key.
Status delete_tracked_file_key(const AppStorage& storage, std::string_view path_key);

// Exactly "jottas" or "local".
Result<DocumentSource> parse_tracked_source(std::string_view text);

// An existing regular file's canonical path and whether it is a jotta (strictly inside the notes
// folder) or local. A notes folder that cannot be resolved makes every file local.
Result<std::pair<std::filesystem::path, DocumentSource>> classify_document_path(const AppStorage& storage,
                                                                               const AppPaths& paths,
                                                                               const std::filesystem::path& path);
// The same against the notes folder as `ensure_notes_root` answered it, for many paths at once:
// finding the folder reads the settings database.
Result<std::pair<std::filesystem::path, DocumentSource>> classify_document_path(
    const Result<std::filesystem::path>& notes_root, const std::filesystem::path& path);

}  // namespace vornalith

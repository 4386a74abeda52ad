// File-name rules of documents: cleaning a proposed name (new jottas, renames), the check of a
// name the user typed, and finding a free path in a folder, for a new or renamed file and for
// duplicates ("notes-copy.txt", then "notes-copy-1.txt", ...).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornalith {

// The longest file name (one path component, in bytes) the file systems we write to can hold.
inline constexpr std::size_t kMaxFileNameBytes = 255;
inline constexpr const char* kFileNameTooLong = "File name is too long.";

// Trimmed of white space: not empty, no "/" or "\", no character below U+0020 nor U+007F.
Status validate_file_name(std::string_view name);

// "notes.txt", "notes-copy.txt" and "notes-copy-7.txt" all give "notes-copy.txt".
std::string duplicate_file_name(std::string_view name);
// folder/name when nothing is there, else the first free stem-1.ext, stem-2.ext, ...
std::filesystem::path unique_duplicate_path(const std::filesystem::path& folder, std::string_view name);

// Cleans a proposed file name. Refuses a name that holds NUL, "/", "\" or another control character,
// a bidirectional embedding, override or isolate, or that is "." or "..". Otherwise trims white space; in the part before the last "." every run of
// white space and of the characters " * : < > ? | becomes one "-" (dropped at either end); the part
// from the last "." on is kept. An empty cleaned stem gives the empty text.
Result<std::string> sanitize_file_name(std::string_view name);

// The folder joined with `name` when nothing is there (or it is `current`); else the first free
// "stem-2.ext", "stem-3.ext", ... A path whose status cannot be read counts as taken. Gives up with a
// sentence after 10,000 candidates, and with `kFileNameTooLong` when a candidate's name cannot be held.
Result<std::filesystem::path> unique_file_path(const std::filesystem::path& folder, std::string_view name,
                                               const std::optional<std::filesystem::path>& current = std::nullopt);

}  // namespace vornalith

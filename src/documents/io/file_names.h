// File-name rules of the document commands: the check of a name the user typed, and the names of
// duplicates ("notes-copy.txt", then "notes-copy-1.txt", ...).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "storage/result.h"

namespace vornalith {

// Trimmed of white space: not empty, no "/" or "\", no character below U+0020 nor U+007F.
Status validate_file_name(std::string_view name);

// "notes.txt", "notes-copy.txt" and "notes-copy-7.txt" all give "notes-copy.txt".
std::string duplicate_file_name(std::string_view name);
// folder/name when nothing is there, else the first free stem-1.ext, stem-2.ext, ...
std::filesystem::path unique_duplicate_path(const std::filesystem::path& folder, std::string_view name);

}  // namespace vornalith

// File names for new jottas and renamed documents: cleaning a proposed name and finding a free
// path for it in a folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/result.h"

namespace vornalith {

// Cleans a proposed file name. Refuses a name that holds NUL, "/", "\" or another control character,
// or that is "." or "..". Otherwise trims white space; in the part before the last "." every run of
// white space and of the characters " * : < > ? | becomes one "-" (dropped at either end); the part
// from the last "." on is kept. An empty cleaned stem gives the empty text.
Result<std::string> sanitize_file_name(std::string_view name);

// The folder joined with `name` when nothing is there (or it is `current`); else the first free
// "stem-2.ext", "stem-3.ext", ... A path whose status cannot be read counts as taken. Gives up with a
// sentence after 10,000 candidates.
Result<std::filesystem::path> unique_file_path(const std::filesystem::path& folder, std::string_view name,
                                               const std::optional<std::filesystem::path>& current = std::nullopt);

}  // namespace vornalith

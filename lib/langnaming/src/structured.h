// Building blocks of the table and JSON namers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extractors.h"

namespace vornalith::langnaming {

// The cleaned, non-empty fields of a header line; quotes are stripped, not parsed.
std::vector<std::string_view> split_header_fields(std::string_view line, char delimiter);
// Identifier, time, coordinate and numbered or lettered placeholder columns.
bool is_uninformative_column(std::string_view field);

struct JsonKeyEntry {
    std::string key;                   // bytes between the quotes, escapes kept
    std::optional<std::string> value;  // only for string values
};

// Keys of the top-level object (or of the objects of a top-level array), at most 40, in order.
std::vector<JsonKeyEntry> scan_json_keys(std::string_view text);
bool is_noise_json_key(std::string_view key, std::optional<std::string_view> value);
std::optional<std::string_view> json_string_value(const std::vector<JsonKeyEntry>& entries, std::string_view key);
RawName name_from_json(std::string_view text);

}  // namespace vornalith::langnaming

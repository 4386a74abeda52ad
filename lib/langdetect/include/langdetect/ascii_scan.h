// Scans that stand in for some feature patterns on ASCII text, where a pattern's \w is
// [A-Za-z0-9_] and its \s the six ASCII white-space bytes; they answer exactly as the patterns do
// there and avoid an engine call per line or per match. Other text goes through the patterns.
#pragma once

#include <cstddef>
#include <string_view>

namespace vornalith::langdetect {

inline constexpr std::string_view kCallPattern = R"(\b[a-zA-Z_]\w*\s*\()";
inline constexpr std::string_view kKeyValuePattern = R"((?m)^\s*[\w][\w.\-/]*\s*[:=]\s*\S)";
inline constexpr std::string_view kRedirectionPattern = R"([12]?>>?\s|\s<\s)";

// Whether an ASCII line holds a match of kCallPattern.
bool ascii_has_call(std::string_view line);
// Whether an ASCII line without a line feed holds a match of kKeyValuePattern.
bool ascii_is_key_value(std::string_view line);
// The number of matches of kRedirectionPattern in an ASCII text.
std::size_t ascii_count_redirections(std::string_view text);

}  // namespace vornalith::langdetect

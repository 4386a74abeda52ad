// UTF-8 helpers shared by the engines: boundaries, validation, UTF-16 lengths and ICU case mapping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornalith::text {

bool is_valid_utf8(std::string_view s);
// The largest index <= n that does not fall inside a UTF-8 sequence (n is clamped to the size).
std::size_t floor_char_boundary(std::string_view s, std::size_t n);

// Full Unicode case mapping (root locale).
std::string to_lower(std::string_view s);

// Decodes the code point at `i` and advances `i`; invalid bytes answer U+FFFD and advance by one.
char32_t next_code_point(std::string_view s, std::size_t& i);
void append_utf8(std::string& out, char32_t cp);
// `s` with every invalid byte replaced by U+FFFD; valid text is copied unchanged.
std::string to_valid_utf8(std::string_view s);

// The Unicode White_Space property (never the locale's idea of a space).
bool is_white_space(char32_t cp);
// `s` without its leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view s);

}  // namespace vornalith::text

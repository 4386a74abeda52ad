// Word characters, whole-word search and lower-cased copies that remember where each byte came
// from, so that a hit found in the copy cuts the original text at the same character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::search {

// ASCII letters and digits, "_", and every other alphabetic or numeric character.
bool is_word_char(char32_t c);

// The first occurrence of `needle` whose neighbours are not word characters; the start of the
// haystack counts as a boundary.
std::optional<std::size_t> find_whole_word(std::string_view haystack, std::string_view needle);

// First occurrence at or after `from`, whole-word or plain.
std::optional<std::size_t> find_term(std::string_view haystack, std::string_view needle, bool whole_word,
                                     std::size_t from = 0);

struct LoweredText {
    std::string text;
    // origin[i] is the offset in the original of the character that produced byte i; the extra
    // last entry is the original's length.
    std::vector<std::size_t> origin;
};

// Lower-cases character by character (full Unicode mapping, root locale); invalid bytes become U+FFFD.
LoweredText lower_with_origins(std::string_view text);
// The same text without the map; ASCII text takes a fast path.
std::string lower(std::string_view text);
bool is_ascii(std::string_view text);

// The regular-expression engine's \w with Unicode properties: letters, numbers and "_". Literal
// searches that stand in for "\b...\b" use it, so that both agree.
bool is_engine_word_char(char32_t c);
// Whether "\b" holds at both ends of text[start, end).
bool engine_word_bounded(std::string_view text, std::size_t start, std::size_t end);

// UTF-8 validity, skipping ASCII eight bytes at a time.
bool is_valid_utf8_fast(std::string_view text);
// ASCII letters lower-cased in place; other bytes kept.
void fold_ascii(std::string& text);

// The first occurrence of `needle` in `hay` from `from`, or npos: the first and last bytes of the
// needle are compared at sixteen positions at once.
std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from = 0);

// How many times `byte` occurs in `text`, sixteen bytes at a time.
std::size_t count_byte(std::string_view text, char byte);

// Non-overlapping left-to-right occurrences of `needle` in `haystack`.
std::size_t count_occurrences(std::string_view haystack, std::string_view needle);
// The same count in the lower-cased haystack, for a lower-case needle; an ASCII needle is counted
// without building the lower-cased copy.
std::size_t count_lowered_occurrences(std::string_view haystack, std::string_view lower_needle);

}  // namespace vornalith::search

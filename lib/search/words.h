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

// Non-overlapping left-to-right occurrences of `needle` in `haystack`.
std::size_t count_occurrences(std::string_view haystack, std::string_view needle);

}  // namespace vornalith::search

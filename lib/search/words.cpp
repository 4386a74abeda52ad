/*
 * Searches, counts and lower-cases UTF-8 text, with results given as byte offsets. A whole-word
 * search finds the needle by its bytes, then decodes the character on each side of the hit and
 * tests it as a word character. Lower-casing can change a text's length, so one form also records,
 * for each output byte, where its character began in the input.
 */
#include "search/words.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "text/unicode.h"

namespace vornalith::search {

bool is_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    const auto u = static_cast<UChar32>(c);
    // Alphabetic does not cover digits, so the number categories are tested as well; "²" counts
    // through them.
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}

namespace {

// The character that ends just before `pos`, if any.
std::optional<char32_t> char_before(std::string_view s, std::size_t pos) {
    if (pos == 0) return std::nullopt;
    // Steps back over at most three continuation bytes to a lead byte: for "é" ending at 2, from 1
    // to 0.
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    char32_t c = text::next_code_point(s, i);
    // The decoded character must end exactly at `pos`. Otherwise the bytes are malformed and
    // answer U+FFFD, which is not a word character.
    if (i != pos) return U'\uFFFD';
    return c;
}

std::optional<char32_t> char_at(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return std::nullopt;
    return text::next_code_point(s, pos);
}

std::size_t next_char(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

}  // namespace

std::optional<std::size_t> find_whole_word(std::string_view haystack, std::string_view needle) {
    if (needle.empty() || haystack.empty()) return std::nullopt;
    std::size_t from = 0;
    while (from <= haystack.size()) {
        std::size_t p = haystack.find(needle, from);
        if (p == std::string_view::npos) return std::nullopt;
        auto before = char_before(haystack, p);
        auto after = char_at(haystack, p + needle.size());
        if ((!before || !is_word_char(*before)) && (!after || !is_word_char(*after))) return p;
        // Advances one character, not the needle's length, because hits may overlap: "a a" in "ba
        // a a" is rejected at 1 and accepted at 3.
        from = next_char(haystack, p);
    }
    return std::nullopt;
}

std::optional<std::size_t> find_term(std::string_view haystack, std::string_view needle, bool whole_word,
                                     std::size_t from) {
    // `substr` would throw past the end.
    if (from > haystack.size()) return std::nullopt;
    if (whole_word) {
        auto p = find_whole_word(haystack.substr(from), needle);
        if (!p) return std::nullopt;
        return from + *p;
    }
    std::size_t p = haystack.find(needle, from);
    if (p == std::string_view::npos) return std::nullopt;
    return p;
}

bool is_ascii(std::string_view text) {
    unsigned char acc = 0;
    for (char c : text) acc |= static_cast<unsigned char>(c);
    return acc < 0x80;
}

std::string lower(std::string_view text) {
    if (!is_ascii(text)) return text::to_lower(text);
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

LoweredText lower_with_origins(std::string_view text) {
    LoweredText out;
    out.text.reserve(text.size());
    out.origin.reserve(text.size() + 1);
    std::size_t i = 0;
    std::string piece;
    while (i < text.size()) {
        const std::size_t start = i;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.text.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : static_cast<char>(b));
            out.origin.push_back(start);
            ++i;
            continue;
        }
        char32_t c = text::next_code_point(text, i);
        icu::UnicodeString one(static_cast<UChar32>(c));
        piece.clear();
        one.toLower(icu::Locale::getRoot()).toUTF8String(piece);
        out.text += piece;
        // Every byte of the piece gets the same origin, even when the mapping grows: "İx" gives
        // origins 0, 0, 0, 2 and the closing 3.
        out.origin.insert(out.origin.end(), piece.size(), start);
    }
    out.origin.push_back(text.size());
    return out;
}

std::size_t count_occurrences(std::string_view haystack, std::string_view needle) {
    // An empty needle would match without advancing, and the loop would never end.
    if (needle.empty()) return 0;
    std::size_t n = 0;
    for (std::size_t p = haystack.find(needle); p != std::string_view::npos;
         p = haystack.find(needle, p + needle.size())) {
        ++n;
    }
    return n;
}

}  // namespace vornalith::search

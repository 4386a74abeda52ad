/*
 * Provides the text routines that matching rests on: word boundaries, substring search, UTF-8
 * checking, lower-casing and counting. Positions are byte offsets into UTF-8, and the boundary
 * tests decode the characters next to a match as needed. ASCII text takes shorter paths, and SSE2
 * speeds up byte search and counting where it is available, with plain loops that finish the
 * remainder or do all the work. The functions keep no state.
 */
#include "words.h"

#include <unicode/uchar.h>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/unicode.h"

namespace vornalith::search {

// Beyond ASCII this takes everything Unicode calls alphabetic, which includes some combining vowel
// signs, and all number categories.
bool is_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    const auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}

namespace {

// The character that ends just before `pos`, if any.
std::optional<char32_t> char_before(std::string_view s, std::size_t pos) {
    if (pos == 0) return std::nullopt;
    // Steps back over continuation bytes to the start of the character, looking at no more than
    // four bytes, the longest UTF-8 sequence.
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    char32_t c = text::next_code_point(s, i);
    // If decoding does not end exactly at `pos`, the bytes are malformed. U+FFFD is not a word
    // character, so broken text counts as a word boundary.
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

// Returns the first occurrence with no word character on either side; the ends of the text count
// as boundaries.
std::optional<std::size_t> find_whole_word(std::string_view haystack, std::string_view needle) {
    if (needle.empty() || haystack.empty()) return std::nullopt;
    std::size_t from = 0;
    while (from <= haystack.size()) {
        std::size_t p = haystack.find(needle, from);
        if (p == std::string_view::npos) return std::nullopt;
        auto before = char_before(haystack, p);
        auto after = char_at(haystack, p + needle.size());
        if ((!before || !is_word_char(*before)) && (!after || !is_word_char(*after))) return p;
        // Advances by one character and not by the needle's length, since the next candidate may
        // overlap. For "a a" in "ba a a" the hit at 1 is rejected because of the "b", and the
        // valid one starts at 3, inside it.
        from = next_char(haystack, p);
    }
    return std::nullopt;
}

std::optional<std::size_t> find_term(std::string_view haystack, std::string_view needle, bool whole_word,
                                     std::size_t from) {
    // `substr` throws when its start lies past the end.
    if (from > haystack.size()) return std::nullopt;
    if (whole_word) {
        auto p = find_whole_word(haystack.substr(from), needle);
        if (!p) return std::nullopt;
        // The position found is relative to the shortened text.
        return from + *p;
    }
    std::size_t p = haystack.find(needle, from);
    if (p == std::string_view::npos) return std::nullopt;
    return p;
}

// Narrower than `is_word_char`: letters and numbers only, so a combining vowel sign such as U+093E
// is a word character there but not here.
bool is_engine_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Both ends must have a word character on exactly one side. For "cat" at 2 to 5 in "a cat." this
// holds; a range that starts with punctuation needs a word character before it.
bool engine_word_bounded(std::string_view text, std::size_t start, std::size_t end) {
    auto word_before = [&](std::size_t pos) {
        auto c = char_before(text, pos);
        return c && is_engine_word_char(*c);
    };
    auto word_at = [&](std::size_t pos) {
        auto c = char_at(text, pos);
        return c && is_engine_word_char(*c);
    };
    return word_before(start) != word_at(start) && word_before(end) != word_at(end);
}

bool is_valid_utf8_fast(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // The bounds check comes first, so a sequence cut off at the end of the text is invalid and is
    // not read past.
    auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < n && p[k] >= lo && p[k] <= hi;
    };
    std::size_t i = 0;
    while (i < n) {
        // Skips eight bytes at once when none has its high bit set. `memcpy` makes the unaligned
        // read well defined.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(i + 1)) return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // The narrower second byte rules out overlong forms after 0xE0 and the surrogates
            // U+D800 to U+DFFF after 0xED.
            const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2)) return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // Again overlong forms, after 0xF0, and values above U+10FFFF, after 0xF4.
            const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2) || !cont(i + 3)) return false;
            i += 4;
        } else {
            // Reached by a stray continuation byte, by 0xC0 and 0xC1, which could only begin
            // overlong forms, and by 0xF5 and above.
            return false;
        }
    }
    return true;
}

// Changes A to Z in place and keeps the length. Bytes of multi-byte characters fall outside the
// range and stay as they are.
void fold_ascii(std::string& text) {
    for (char& c : text) c = static_cast<char>(c + ((c >= 'A' && c <= 'Z') ? 32 : 0));
}

bool is_ascii(std::string_view text) {
    // A single byte with its high bit set leaves that bit in the union of all bytes.
    unsigned char acc = 0;
    for (char c : text) acc |= static_cast<unsigned char>(c);
    return acc < 0x80;
}

// For text beyond ASCII the result can differ in byte length, so positions in it do not carry over
// to the input; `lower_with_origins` is for that.
std::string lower(std::string_view text) {
    if (!is_ascii(text)) return text::to_lower(text);
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// `origin` holds, for each output byte, the start of its source character, plus a last entry for
// the end. "İx" becomes "i", a two-byte dot and "x", with origins 0, 0, 0, 2 and 3.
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
        const char32_t c = text::next_code_point(text, i);
        // U+0130 is the only character whose unconditional lower-case form is two characters.
        piece.clear();
        if (c == 0x130) {
            piece = "i\u0307";
        } else {
            // Maps each character by itself, without regard to its neighbours.
            text::append_utf8(piece, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
        }
        out.text += piece;
        out.origin.insert(out.origin.end(), piece.size(), start);
    }
    out.origin.push_back(text.size());
    return out;
}

std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    // The order matters: testing `from` first keeps the subtraction from wrapping.
    if (from > hay.size() || hay.size() - from < n) return std::string_view::npos;
    if (n == 0) return from;
    if (n == 1) {
        const void* hit = std::memchr(hay.data() + from, needle[0], hay.size() - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data()) : std::string_view::npos;
    }
    std::size_t i = from;
#if defined(__SSE2__)
    // Compares the needle's first and last byte at sixteen starts at once, and the bytes between
    // them only where both agree.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    // The second load begins n - 1 bytes further on, so the bound leaves room for all sixteen of
    // its bytes.
    for (; i + n - 1 + 16 <= hay.size(); i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay.data() + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay.data() + i + n - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            // The lowest set bit is the leftmost start, so the first confirmed hit is the earliest
            // one.
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(mask));
            // With a needle of two bytes this compares nothing and succeeds, as both bytes have
            // already been checked.
            if (std::memcmp(hay.data() + at + 1, needle.data() + 1, n - 2) == 0) return at;
            // Clears the lowest set bit to move on to the next candidate.
            mask &= mask - 1;
        }
    }
    // Fewer than sixteen starts are left.
#endif
    for (; i + n <= hay.size(); ++i) {
        if (hay[i] == needle[0] && std::memcmp(hay.data() + i + 1, needle.data() + 1, n - 1) == 0) return i;
    }
    return std::string_view::npos;
}

std::size_t count_byte(std::string_view text, char byte) {
    std::size_t n = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Byte counters take at most 255 blocks before they are summed; std::count widens every byte.
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    while (text.size() - i >= 16) {
        // A byte counter can hold 255 at most, and each block adds up to 1 to it.
        const std::size_t blocks = std::min<std::size_t>((text.size() - i) / 16, 255);
        __m128i counts = zero;
        for (std::size_t k = 0; k < blocks; ++k, i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            // An equal byte compares as 0xFF, which is -1, so subtracting it adds 1.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(a, wanted));
        }
        // Adds up the counters of each eight-byte half into a 64-bit number; the two halves are
        // then added to the total.
        const __m128i sums = _mm_sad_epu8(counts, zero);
        n += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < text.size(); ++i) n += text[i] == byte;
    return n;
}

// Counts without overlap: "aa" occurs twice in "aaaa" and once in "aaa". An empty needle would
// never move the position on, hence the early return.
std::size_t count_occurrences(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return 0;
    std::size_t n = 0;
    for (std::size_t p = find_bytes(haystack, needle); p != std::string_view::npos;
         p = find_bytes(haystack, needle, p + needle.size())) {
        ++n;
    }
    return n;
}

std::size_t count_lowered_occurrences(std::string_view haystack, std::string_view needle) {
    // Only U+0130 and U+212A lower-case into ASCII letters; elsewhere ASCII bytes stand for
    // themselves, so an ASCII needle can be compared byte by byte with ASCII folding.
    const bool fast = !needle.empty() && is_ascii(needle) &&
                      haystack.find("\xC4\xB0") == std::string_view::npos &&
                      haystack.find("\xE2\x84\xAA") == std::string_view::npos;
    // The needle must already be in lower case. On this slower path the Kelvin sign U+212A becomes
    // "k" and is counted, which byte folding would miss.
    if (!fast) return count_occurrences(lower(haystack), needle);
    std::string folded(haystack);
    fold_ascii(folded);
    return count_occurrences(folded, needle);
}

}  // namespace vornalith::search

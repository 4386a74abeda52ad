/*
 * Converts letter case, either over a whole text or by cutting it into identifier words and
 * joining them again in a chosen style. A single scanner finds the word boundaries, and the styles
 * differ only in separator and capitals. ASCII goes through short byte-wise paths, while other
 * characters are decoded from UTF-8 and mapped through ICU with a small cache per thread. Long
 * runs poll a cancel check and drop their partial output when it answers true. Conversion by line
 * may spread over threads, so the check it is given has to bear concurrent calls.
 */
#include "actions/case_conversion.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "actions/slices.h"
#include "line_pieces.h"
#include "text/unicode.h"

namespace vornalith::transform::actions {

namespace {

constexpr std::size_t kBytesPerCheck = 4096;
constexpr std::size_t kLinesPerCheck = 512;
// Below this many bytes converting lines is quick enough on one thread.
constexpr std::size_t kParallelBytes = 1u << 20;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Full mapping of one character, alone, so no context rule of the mapping applies. Mappings are
// cached per thread: a text uses few distinct non-ASCII characters, and ICU's string call costs
// far more than a look-up.
void append_mapped(std::string& out, char32_t c, bool upper) {
    if (c < 0x80) {
        const char a = static_cast<char>(c);
        out.push_back(upper ? ascii_upper(a) : ascii_lower(a));
        return;
    }
    struct Cached {
        char32_t c = 0;  // 0 never reaches here, so it marks an empty slot
        std::uint8_t size = 0;
        char bytes[15] = {};
    };
    thread_local std::array<Cached, 512> upper_cache, lower_cache;
    // Direct-mapped cache: the low nine bits pick the slot and a newcomer overwrites what was
    // there. U+00E9 and U+02E9 share slot 0xE9, so the stored character must be compared before
    // the bytes are used.
    Cached& slot = (upper ? upper_cache : lower_cache)[c & 511];
    if (slot.c != c) {
        UChar source[2];
        int32_t length = 0;
        // Writes one unit, or two for a character above U+FFFF, without a bounds check; two units
        // of room cover both.
        U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
        UChar mapped[16];
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale name is ICU's root locale, which keeps results independent of the
        // machine. One character may become several, as ß does with "SS", hence the larger target
        // buffer.
        const int32_t n = upper ? u_strToUpper(mapped, 16, source, length, "", &status)
                                : u_strToLower(mapped, 16, source, length, "", &status);
        std::string bytes;
        // A character that ICU cannot map stands for itself, and that answer is cached too.
        if (U_FAILURE(status)) {
            text::append_utf8(bytes, c);
        } else {
            for (int32_t i = 0; i < n;) {
                UChar32 cp;
                U16_NEXT(mapped, i, n, cp);
                text::append_utf8(bytes, static_cast<char32_t>(cp));
            }
        }
        // A mapping too long for the slot is appended directly, and the slot keeps its former
        // entry.
        if (bytes.size() > sizeof(slot.bytes)) {
            out.append(bytes);
            return;
        }
        slot.c = c;
        slot.size = static_cast<std::uint8_t>(bytes.size());
        std::memcpy(slot.bytes, bytes.data(), bytes.size());
    }
    out.append(slot.bytes, slot.size);
}

// Appends the character at `i` mapped, and moves `i` past it; a byte that is not UTF-8 is kept as it is.
void append_mapped_at(std::string& out, std::string_view text, std::size_t& i, bool upper) {
    const std::size_t start = i;
    const char32_t c = text::next_code_point(text, i);
    // The decoder answers U+FFFD for a malformed byte and moves one byte on. A genuine U+FFFD
    // takes three bytes in UTF-8, so the length tells the two apart.
    if (c == 0xFFFD && i - start == 1) {
        out.push_back(text[start]);
        return;
    }
    append_mapped(out, c, upper);
}

// Maps ASCII bytes eight at a time: a byte between the two letters' bounds gets its 0x20 bit flipped.
void map_ascii(const char* src, std::size_t size, char* dst, bool upper) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    // Adding `from` sets a byte's top bit from the first letter on, and adding `past` sets it only
    // beyond the last. For upper case these are 0x1F and 0x05: 'a' gives 0x80 and 0x66, so it
    // counts; '{' gives 0x9A and 0x80, so it does not. The source must be pure ASCII, which the
    // caller ensures.
    const std::uint64_t from = kOnes * static_cast<unsigned char>(0x80 - (upper ? 'a' : 'A'));
    const std::uint64_t past = kOnes * static_cast<unsigned char>(0x80 - (upper ? 'z' : 'Z') - 1);
    std::size_t k = 0;
    for (; k + 8 <= size; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, src + k, 8);
        // No carries cross bytes: every byte is below 0x80 and the addends below 0x20.
        const std::uint64_t letters = (word + from) & ~(word + past) & (kOnes * 0x80);
        // The marker sits at 0x80 in each letter's byte; two places to the right it is 0x20, the
        // bit that separates the two cases.
        word ^= letters >> 2;
        std::memcpy(dst + k, &word, 8);
    }
    for (; k < size; ++k) dst[k] = upper ? ascii_upper(src[k]) : ascii_lower(src[k]);
}

// Upper or lower case of the whole text, character by character, ASCII stretches eight bytes at a time.
Result<std::string> map_whole_text(std::string_view text, bool upper, const CancelCheck& cancelled) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t next_check = 0;
    std::size_t i = 0;
    while (i < n) {
        if (i >= next_check) {
            if (cancelled()) return cancelled_failure();
            // The next multiple of 4096 above i, so 4100 leads to 8192. It is always greater than
            // i, which lets the ASCII scan below move forward.
            next_check = (i / kBytesPerCheck + 1) * kBytesPerCheck;
        }
        const std::size_t limit = std::min(n, next_check);
        std::size_t j = i;
        while (j < limit && static_cast<unsigned char>(text[j]) < 0x80) ++j;
        if (j > i) {
            // An offset is kept rather than a pointer, because the resize may move the buffer.
            const std::size_t at = out.size();
            out.resize(at + (j - i));
            map_ascii(text.data() + i, j - i, out.data() + at, upper);
            i = j;
            continue;
        }
        // Each character alone: lower-casing the whole text has no final-sigma rule.
        append_mapped_at(out, text, i, upper);
    }
    return out;
}

struct CharClass {
    bool alphanumeric;
    bool upper;
    bool lower;
};

CharClass classify(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    const int8_t type = u_charType(cp);
    const bool number = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    // These are the Unicode Uppercase and Lowercase properties. A titlecase letter such as U+01C5
    // has neither, so it belongs to a word without causing a case step.
    return {number || u_hasBinaryProperty(cp, UCHAR_ALPHABETIC), static_cast<bool>(u_isUUppercase(cp)),
            static_cast<bool>(u_isULowercase(cp))};
}

// Calls `emit` with every word of `text` in order (see split_case_words).
template <class Emit>
void for_each_case_word(std::string_view text, Emit&& emit) {
    enum class Mode { boundary, lower, upper };
    struct Char {
        std::size_t start = 0, end = 0;
        bool upper = false, lower = false;
    };
    // `mode` remembers the case last seen in the current word and is `boundary` right after a word
    // starts. Digits have no case and leave it standing, which is why "a1B" is still cut before B.
    bool have_previous = false;
    Char previous;
    std::size_t word_start = 0;
    Mode mode = Mode::boundary;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto byte = static_cast<unsigned char>(text[i]);
        CharClass cls;
        if (byte < 0x80) {
            const bool up = byte >= 'A' && byte <= 'Z';
            const bool low = byte >= 'a' && byte <= 'z';
            cls = {up || low || (byte >= '0' && byte <= '9'), up, low};
            ++i;
        } else {
            cls = classify(text::next_code_point(text, i));
        }
        if (!cls.alphanumeric) {
            // Clearing have_previous makes a run of separators end one word only, so no empty word
            // is emitted.
            if (have_previous) emit(text.substr(word_start, previous.end - word_start));
            have_previous = false;
            continue;
        }
        const Char current{start, i, cls.upper, cls.lower};
        if (!have_previous) {
            word_start = start;
            mode = Mode::boundary;
        } else {
            const Mode tentative = previous.lower ? Mode::lower : previous.upper ? Mode::upper : mode;
            // A step from lower to upper case: the capital opens the next word.
            if (tentative == Mode::lower && current.upper) {
                emit(text.substr(word_start, previous.end - word_start));
                word_start = current.start;
                mode = Mode::boundary;
            } else if (mode == Mode::upper && previous.upper && current.lower) {
                emit(text.substr(word_start, previous.start - word_start));
                word_start = previous.start;
                mode = Mode::boundary;
            } else {
                mode = tentative;
            }
        }
        previous = current;
        have_previous = true;
        // Lower-case ASCII letters after a lower-case letter, and digits after a digit, never end a
        // word nor change the mode but to lower: take such runs at once.
        if (byte < 0x80 && (current.lower || (byte >= '0' && byte <= '9'))) {
            const char low = current.lower ? 'a' : '0';
            const char high = current.lower ? 'z' : '9';
            std::size_t j = i;
            while (j < text.size() && text[j] >= low && text[j] <= high) ++j;
            if (j > i) {
                previous = Char{j - 1, j, false, current.lower};
                if (current.lower) mode = Mode::lower;
                i = j;
            }
        }
    }
    // No separator follows the last word, so it is emitted here.
    if (have_previous) emit(text.substr(word_start, previous.end - word_start));
}

bool is_ascii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

// Lower case with a capital sigma at the very end of the word written as final sigma; with
// `capitalise` the first character takes its upper case instead.
void append_word(std::string& out, std::string_view word, bool capitalise) {
    for (std::size_t i = 0; i < word.size();) {
        const bool first = i == 0;
        if (static_cast<unsigned char>(word[i]) < 0x80 && !(first && capitalise)) {
            std::size_t j = i + 1;
            while (j < word.size() && static_cast<unsigned char>(word[j]) < 0x80) ++j;
            const std::size_t at = out.size();
            out.resize(at + (j - i));
            for (std::size_t k = i; k < j; ++k) out[at + k - i] = ascii_lower(word[k]);
            i = j;
            continue;
        }
        const char32_t c = text::next_code_point(word, i);
        if (first && capitalise) {
            append_mapped(out, c, true);
        } else if (c == kCapitalSigma && i == word.size()) {
            text::append_utf8(out, kFinalSigma);
        } else {
            append_mapped(out, c, false);
        }
    }
}

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

}  // namespace

// The views point into `text`, which must outlive them.
std::vector<std::string_view> split_case_words(std::string_view text) {
    std::vector<std::string_view> words;
    for_each_case_word(text, [&](std::string_view word) { words.push_back(word); });
    return words;
}

void append_converted_case(std::string& out, std::string_view text, CaseStyle style) {
    const char separator = style == CaseStyle::snake ? '_' : style == CaseStyle::kebab ? '-' : ' ';
    if (is_ascii(text)) {
        // Words and separators together never outgrow twice the text: write them straight in.
        const std::size_t at = out.size();
        // A text of n bytes has at most n words and n - 1 separators. `text` must not view `out`,
        // since this resize may move the buffer.
        out.resize(at + 2 * text.size());
        char* d = out.data() + at;
        bool first = true;
        for_each_case_word(text, [&](std::string_view word) {
            if (!first && style != CaseStyle::camel) *d++ = separator;
            char* start = d;
            for (const char c : word) *d++ = ascii_lower(c);
            // The word was written in lower case first, so only its first byte is raised. Emitted
            // words are never empty, so `start` always points at a written byte.
            if (style == CaseStyle::title || (style == CaseStyle::camel && !first)) *start = ascii_upper(*start);
            first = false;
        });
        // Gives back the unused room; a text without words leaves `out` as it was.
        out.resize(static_cast<std::size_t>(d - out.data()));
        return;
    }
    bool first = true;
    for_each_case_word(text, [&](std::string_view word) {
        if (!first && style != CaseStyle::camel) out.push_back(separator);
        const bool capitalise = style == CaseStyle::title || (style == CaseStyle::camel && !first);
        append_word(out, word, capitalise);
        first = false;
    });
}

std::string convert_case(std::string_view text, CaseStyle style) {
    std::string out;
    out.reserve(text.size());
    append_converted_case(out, text, style);
    return out;
}

std::string sponge_case(std::string_view text) {
    // This check never cancels, so the result can be taken without testing it.
    auto result = to_sponge_case(text, [] { return false; });
    return std::move(result.value());
}

Result<std::string> to_upper_case(std::string_view text, const CancelCheck& cancelled) {
    return map_whole_text(text, true, cancelled);
}

Result<std::string> to_lower_case(std::string_view text, const CancelCheck& cancelled) {
    return map_whole_text(text, false, cancelled);
}

Result<std::string> to_sponge_case(std::string_view text, const CancelCheck& cancelled) {
    std::string out;
    out.reserve(text.size());
    bool upper = true;
    std::size_t next_check = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i >= next_check) {
            if (cancelled()) return cancelled_failure();
            next_check = (i / kBytesPerCheck + 1) * kBytesPerCheck;
        }
        const char b = text[i];
        if (static_cast<unsigned char>(b) < 0x80) {
            const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
            out.push_back(letter ? (upper ? ascii_upper(b) : ascii_lower(b)) : b);
            // Only letters advance the alternation: "ab 1c" becomes "Ab 1C".
            upper = letter ? !upper : upper;
            ++i;
            continue;
        }
        std::size_t end = i;
        // Looks ahead with its own index, because append_mapped_at decodes the character again
        // from `i`. Alphabetic characters without case, such as Han, also flip the alternation.
        if (is_alphabetic(text::next_code_point(text, end))) {
            append_mapped_at(out, text, i, upper);
            upper = !upper;
        } else {
            out.append(text.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

namespace {

// Converts whole line pieces; false when the flag was found set.
bool convert_lines(std::string_view text, CaseStyle style, const CancelCheck& cancelled, std::string& out) {
    out.reserve(text.size());
    LinePieces pieces(text);
    LinePiece piece;
    for (std::size_t index = 0; pieces.next(piece); ++index) {
        if (index % kLinesPerCheck == 0 && cancelled()) return false;
        // Blank lines keep their spaces. A line such as "---" is not blank but has no word, so
        // only its ending remains.
        if (trim_unicode_whitespace(piece.content).empty()) {
            out.append(piece.content);
        } else {
            append_converted_case(out, piece.content, style);
        }
        out.append(piece.ending);
    }
    return true;
}

}  // namespace

Result<std::string> convert_case_by_line(std::string_view text, CaseStyle style, const CancelCheck& cancelled) {
    // A big text is cut after line feeds into slices that threads convert side by side.
    const std::size_t slices = slice_count(text.size(), kParallelBytes);
    std::vector<std::size_t> bounds(slices + 1, text.size());
    bounds[0] = 0;
    for (std::size_t s = 1; s < slices; ++s) {
        // Cuts behind the first line feed at or after the even share, never before the previous
        // cut. With 100 bytes, four slices and one line feed at 60, the bounds are 0, 61, 100,
        // 100, 100, and the last two slices are empty. Cutting there splits neither a CRLF nor a
        // UTF-8 character.
        const std::size_t lf = text.find('\n', std::max(text.size() * s / slices, bounds[s - 1]));
        bounds[s] = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    std::vector<std::string> parts(slices);
    // Bytes rather than vector<bool>, whose packed bits could not be written by several threads
    // without a data race.
    std::vector<char> completed(slices, 0);
    // Slice s writes only parts[s] and completed[s], so the threads need no lock.
    run_slices(slices, slices, [&](std::size_t s, std::size_t, std::size_t) {
        completed[s] = convert_lines(text.substr(bounds[s], bounds[s + 1] - bounds[s]), style, cancelled, parts[s]);
    });
    // One slice that stopped early is enough to discard the whole result.
    if (std::find(completed.begin(), completed.end(), 0) != completed.end()) return cancelled_failure();
    if (slices == 1) return std::move(parts.front());
    std::size_t size = 0;
    for (const auto& part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    for (const auto& part : parts) out.append(part);
    return out;
}

}  // namespace vornalith::transform::actions

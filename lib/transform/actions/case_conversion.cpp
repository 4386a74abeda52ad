/*
 * Changes the letter case of UTF-8 text, either across the whole text or by cutting it into words
 * and joining them in a chosen style. Whole-text mapping handles ASCII stretches directly and
 * hands the rest to ICU, while the word styles run for_each_case_word to find the borders and
 * append_word to map each word. The functions that take a cancel check poll it at intervals and
 * drop their partial output once it fires. ICU is called with the empty root locale, so results
 * don't depend on the user's language.
 */
#include "transform/actions/case_conversion.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>

#include "text/unicode.h"
#include "transform/line_pieces.h"

namespace vornalith::transform::actions {

namespace {

constexpr std::size_t kBytesPerCheck = 4096;
constexpr std::size_t kLinesPerCheck = 512;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// Upper and lower ASCII letters lie 32 apart ('a' is 97, 'A' is 65); other bytes pass through
// unchanged.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// The root locale's case map; ICU allows sharing it between threads for mapping.
const UCaseMap* root_case_map() {
    // Opened on first use and kept until the program exits. Initialising a function-local static
    // is thread-safe, so concurrent first calls still open one map.
    static const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, decltype(&ucasemap_close)>(ucasemap_open("", 0, &status), &ucasemap_close);
    }();
    return map.get();
}

// Full mapping of one character, alone, so no context rule of the mapping applies.
void append_mapped(std::string& out, char32_t c, bool upper) {
    if (c < 0x80) {
        const char a = static_cast<char>(c);
        out.push_back(upper ? ascii_upper(a) : ascii_lower(a));
        return;
    }
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
    // One character can map to several, as ß does to SS in upper case, hence a buffer and a loop
    // instead of a single result.
    UChar mapped[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = upper ? u_strToUpper(mapped, 16, source, length, "", &status)
                            : u_strToLower(mapped, 16, source, length, "", &status);
    // A character ICU can't map is kept as it was, so nothing drops out of the text.
    if (U_FAILURE(status)) {
        text::append_utf8(out, c);
        return;
    }
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(mapped, i, n, cp);
        text::append_utf8(out, static_cast<char32_t>(cp));
    }
}

// Maps a run of non-ASCII characters with no capital sigma in it, where no context rule can apply.
void append_mapped_run(std::string& out, std::string_view run, bool upper) {
    const std::size_t start = out.size();
    // A first guess with room for growth: a run of 10 bytes gets 46. On overflow ICU reports the
    // length it needs, and the second attempt uses exactly that.
    int32_t capacity = static_cast<int32_t>(run.size() * 3 + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU writes straight into the tail of `out`, so the string is enlarged first and cut back
        // to the real length on success.
        out.resize(start + static_cast<std::size_t>(capacity));
        UErrorCode status = U_ZERO_ERROR;
        const auto convert = upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
        const int32_t n = convert(root_case_map(), out.data() + start, capacity, run.data(),
                                  static_cast<int32_t>(run.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = n;
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(start + static_cast<std::size_t>(n));
        return;
    }
    // When mapping fails, the scratch space is removed and the run is copied unmapped; what `out`
    // held before stays intact.
    out.resize(start);
    out.append(run);
}

// Upper or lower case of the whole text, character by character; ASCII stretches are mapped in
// place and non-ASCII stretches go to ICU in one call.
Result<std::string> map_whole_text(std::string_view text, bool upper, const CancelCheck& cancelled) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t next_check = 0;
    std::size_t i = 0;
    while (i < n) {
        if (i >= next_check) {
            if (cancelled()) return cancelled_failure();
            // The next multiple of 4096 above i: 5000 gives (1 + 1) * 4096 = 8192. It also caps
            // the stretches below, so one long run can't postpone the check.
            next_check = (i / kBytesPerCheck + 1) * kBytesPerCheck;
        }
        const std::size_t limit = std::min(n, next_check);
        std::size_t j = i;
        while (j < limit && static_cast<unsigned char>(text[j]) < 0x80) ++j;
        if (j > i) {
            const std::size_t at = out.size();
            out.resize(at + (j - i));
            char* dst = out.data() + at;
            for (std::size_t k = i; k < j; ++k) *dst++ = upper ? ascii_upper(text[k]) : ascii_lower(text[k]);
            i = j;
            continue;
        }
        // Lower-casing the whole text has no final-sigma rule, so capital sigma is mapped alone.
        if (!upper && text.compare(i, 2, "\xCE\xA3") == 0) {
            text::append_utf8(out, kSmallSigma);
            i += 2;
            continue;
        }
        // The character at i is known to be non-ASCII here, so starting one byte on guarantees
        // progress.
        j = i + 1;
        // Past the limit only continuation bytes are taken, which finishes the current character
        // instead of splitting it between two ICU calls.
        while (j < n && static_cast<unsigned char>(text[j]) >= 0x80 && (j < limit || is_continuation(text[j]))) {
            // Stopping before a capital sigma leaves it to the branch above on the next turn.
            if (!upper && text.compare(j, 2, "\xCE\xA3") == 0) break;
            ++j;
        }
        append_mapped_run(out, text.substr(i, j - i), upper);
        i = j;
    }
    return out;
}

// Both case flags can be false, as for digits and for letters of scripts without case.
struct CharClass {
    bool alphanumeric;
    bool upper;
    bool lower;
};

CharClass classify(char32_t c) {
    if (c < 0x80) {
        const bool up = c >= 'A' && c <= 'Z';
        const bool low = c >= 'a' && c <= 'z';
        return {up || low || (c >= '0' && c <= '9'), up, low};
    }
    const auto cp = static_cast<UChar32>(c);
    const int8_t type = u_charType(cp);
    // Letter-like and other numbers count too, so a character such as ½ stays inside a word
    // instead of separating two.
    const bool number = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    return {number || u_hasBinaryProperty(cp, UCHAR_ALPHABETIC), static_cast<bool>(u_isUUppercase(cp)),
            static_cast<bool>(u_isULowercase(cp))};
}

// Calls `emit` with every word of `text` in order (see split_case_words).
template <class Emit>
void for_each_case_word(std::string_view text, Emit&& emit) {
    // The case last seen in the current word, where `boundary` means none yet. Characters without
    // case leave it alone, so "a1B" still splits into "a1" and "B".
    enum class Mode { boundary, lower, upper };
    struct Char {
        std::size_t start = 0, end = 0;
        bool upper = false, lower = false;
    };
    bool have_previous = false;
    Char previous;
    std::size_t word_start = 0;
    Mode mode = Mode::boundary;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const CharClass cls = classify(text::next_code_point(text, i));
        if (!cls.alphanumeric) {
            // Separators are never emitted, and a run of them yields no empty word.
            if (have_previous) emit(text.substr(word_start, previous.end - word_start));
            have_previous = false;
            continue;
        }
        const Char current{start, i, cls.upper, cls.lower};
        if (!have_previous) {
            word_start = start;
            mode = Mode::boundary;
        } else {
            // `tentative` includes the previous character, while `mode` still describes those
            // before it. The acronym test below needs that lag to tell "Ht", one capital, from
            // "LHt", two.
            const Mode tentative = previous.lower ? Mode::lower : previous.upper ? Mode::upper : mode;
            if (tentative == Mode::lower && current.upper) {
                // A capital after lower case starts a new word: "fooBar" emits "foo" and goes on
                // at "B".
                emit(text.substr(word_start, previous.end - word_start));
                word_start = current.start;
                mode = Mode::boundary;
            } else if (mode == Mode::upper && previous.upper && current.lower) {
                // The last capital of a series belongs to the word that follows. In "XMLHttp" the
                // "t" triggers this, emitting "XML" and restarting at "H".
                emit(text.substr(word_start, previous.start - word_start));
                word_start = previous.start;
                mode = Mode::boundary;
            } else {
                mode = tentative;
            }
        }
        previous = current;
        have_previous = true;
    }
    if (have_previous) emit(text.substr(word_start, previous.end - word_start));
}

// Lower case with a capital sigma at the very end of the word written as final sigma; with
// `capitalise` the first character takes its upper case instead.
void append_word(std::string& out, std::string_view word, bool capitalise) {
    for (std::size_t i = 0; i < word.size();) {
        // Read before decoding, because next_code_point moves i past the character. That same move
        // makes i == word.size() mean the last character below.
        const bool first = i == 0;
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
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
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
    bool first = true;
    for_each_case_word(text, [&](std::string_view word) {
        if (!first) {
            if (style == CaseStyle::snake) out.push_back('_');
            if (style == CaseStyle::kebab) out.push_back('-');
            if (style == CaseStyle::title) out.push_back(' ');
        }
        // Camel case leaves the first word in lower case: "parse HTTPHeader" becomes
        // "parseHttpHeader", or "Parse Http Header" as a title.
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
    // This check never cancels, so the result always holds a value.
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
        const std::size_t start = i;
        const char32_t c = text::next_code_point(text, i);
        if (is_alphabetic(c)) {
            // Only letters flip the alternation: "a1b" gives "A1b", because the digit doesn't use
            // up a turn.
            append_mapped(out, c, upper);
            upper = !upper;
        } else {
            // Copies the original bytes rather than re-encoding c, so malformed input isn't
            // replaced by U+FFFD.
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

Result<std::string> convert_case_by_line(std::string_view text, CaseStyle style, const CancelCheck& cancelled) {
    std::string out;
    out.reserve(text.size());
    LinePieces pieces(text);
    LinePiece piece;
    for (std::size_t index = 0; pieces.next(piece); ++index) {
        // Index 0 passes the test too, so a cancelled request stops before any line is converted.
        if (index % kLinesPerCheck == 0 && cancelled()) return cancelled_failure();
        if (trim_unicode_whitespace(piece.content).empty()) {
            // Conversion would drop the white space of a blank line, since it emits words only.
            out.append(piece.content);
        } else {
            append_converted_case(out, piece.content, style);
        }
        // Endings are copied as found, and converting line by line keeps words from joining across
        // them.
        out.append(piece.ending);
    }
    return out;
}

}  // namespace vornalith::transform::actions

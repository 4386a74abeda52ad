/*
 * Cuts text into line views and matches patterns against them, as groundwork for the language
 * detectors. The line functions all start from split_lines and differ in which lines they drop and
 * whether they trim the rest. Their results point into the caller's text, which must outlive them.
 * LinePattern pairs a regex with a literal that its matches must contain, so that most of the cost
 * of a hopeless line is a plain substring search.
 */
#include "langdetect/line_views.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "text/unicode.h"

namespace vornalith::langdetect {

bool is_white_space(char32_t c) {
    // ASCII is answered without a Unicode lookup: space, and tab through carriage return (0x09 to
    // 0x0D).
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string_view trim_start(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {  // a whole character: no decoding needed
            if (!is_white_space(byte)) break;
            ++i;
            continue;
        }
        // Decoding moves `next` past the character, and `i` follows only once it proves to be
        // white space, so the view starts on a character boundary.
        std::size_t next = i;
        if (!is_white_space(text::next_code_point(s, next))) break;
        i = next;
    }
    return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        const auto byte = static_cast<unsigned char>(s[end - 1]);
        if (byte < 0x80) {
            if (!is_white_space(byte)) break;
            --end;
            continue;
        }
        // Backs up over continuation bytes to the lead byte, at most 4 bytes in all. For U+3000,
        // stored as E3 80 80, it steps back twice.
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t i = start;
        char32_t c = text::next_code_point(s, i);
        // If decoding does not finish exactly at `end`, the trailing bytes are not one whole
        // character and stay in the result.
        if (i != end || !is_white_space(c)) break;
        end = start;
    }
    return s.substr(0, end);
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

// Blank lines are kept, but a final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
// One carriage return is removed before each newline; a last line without a newline is left as it
// is.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        pos = nl + 1;
    }
    return out;
}

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    for (auto p : prefixes) {
        if (s.starts_with(p)) return true;
    }
    return false;
}

namespace {

template <class Keep>
std::vector<std::string_view> trimmed_lines(std::string_view text, Keep keep) {
    std::vector<std::string_view> out;
    for (auto line : split_lines(text)) {
        auto t = trim(line);
        if (!t.empty() && keep(t)) out.push_back(t);
    }
    return out;
}

}  // namespace

std::vector<std::string_view> content_lines(std::string_view text) {
    return trimmed_lines(text, [](std::string_view) { return true; });
}

std::vector<std::string_view> uncommented_lines(std::string_view text) {
    return trimmed_lines(text, [](std::string_view t) { return !t.starts_with('#'); });
}

// Dropping lines that start with `*` also removes the inner lines of block comments written in
// that style.
std::vector<std::string_view> script_lines(std::string_view text) {
    return trimmed_lines(text, [](std::string_view t) { return !starts_with_any(t, {"*", "//", "/*"}); });
}

// Tests the trimmed line but returns the untrimmed one, so indentation is still there for the
// caller to judge.
std::vector<std::string_view> style_lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (auto line : split_lines(text)) {
        auto t = trim(line);
        if (t.empty() || starts_with_any(t, {"//", "#"})) continue;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
    }
    return out;
}

LinePattern::LinePattern(std::string_view pattern)
    : regex_(text::Regex::must(pattern)), literal_(required_literal(pattern)) {}

namespace {

// `lowered_literal` must already be lower case. Folding covers A to Z alone, which is enough
// because required_literal leaves out the letters and bytes that fold beyond ASCII.
bool contains_caseless(std::string_view line, std::string_view lowered_literal) {
    if (lowered_literal.size() > line.size()) return false;
    for (std::size_t i = 0; i + lowered_literal.size() <= line.size(); ++i) {
        std::size_t j = 0;
        while (j < lowered_literal.size()) {
            char c = line[i + j];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != lowered_literal[j]) break;
            ++j;
        }
        if (j == lowered_literal.size()) return true;
    }
    return false;
}

}  // namespace

bool LinePattern::is_match(std::string_view line) const {
    // A missing literal proves that the regex cannot match. A present one proves nothing, so the
    // regex still runs, as it does when no literal could be derived.
    if (literal_) {
        const bool present = literal_->caseless ? contains_caseless(line, literal_->text)
                                                : line.find(literal_->text) != std::string_view::npos;
        if (!present) return false;
    }
    return regex_.is_match(line);
}

std::size_t count_matching_lines(const std::vector<std::string_view>& lines, const LinePattern& pattern) {
    std::size_t n = 0;
    for (auto line : lines) {
        if (pattern.is_match(line)) ++n;
    }
    return n;
}

// Removes double quotes and what lies between them: `a "b" c` becomes `a  c` with two spaces.
// Backslashes do not escape a quote, and an unclosed quote drops the rest of the line.
std::string strip_quoted(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace vornalith::langdetect

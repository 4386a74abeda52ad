// Trimming, line splitting and the line views that the detectors read. Lines are borrowed slices of
// the text: split at line feeds, a carriage return directly before a line feed dropped with it, and a
// line feed at the very end adding no empty line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "langdetect/required_literal.h"
#include "text/regex.h"

namespace vornalith::langdetect {

// Unicode White_Space.
bool is_white_space(char32_t c);

// On ASCII text a pattern's \w is exactly these bytes, which lets a scan stand in for a pattern.
bool is_ascii(std::string_view s);
inline bool is_ascii_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Whether `s` holds `a` or `b`: a plain loop, where find_first_of calls memchr once per byte.
inline bool contains_either(std::string_view s, char a, char b) {
    for (char c : s) {
        if (c == a || c == b) return true;
    }
    return false;
}
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

std::vector<std::string_view> split_lines(std::string_view text);

// Trimmed, non-empty lines.
std::vector<std::string_view> content_lines(std::string_view text);
// Trimmed, non-empty lines not beginning with "#".
std::vector<std::string_view> uncommented_lines(std::string_view text);
// Trimmed, non-empty lines beginning with none of "*", "//" and "/*".
std::vector<std::string_view> script_lines(std::string_view text);
// Non-empty lines beginning (once trimmed) with neither "//" nor "#", with their indentation kept and
// every trailing carriage return removed.
std::vector<std::string_view> style_lines(std::string_view text);

// A pattern that detectors test line by line. A line without the literal run that every match needs
// is answered without a search: the answer is the same, and most lines of most texts are skipped.
class LinePattern {
public:
    explicit LinePattern(std::string_view pattern);
    bool is_match(std::string_view line) const;
    const text::Regex& regex() const { return regex_; }

private:
    text::Regex regex_;
    std::optional<RequiredLiteral> literal_;
};

std::size_t count_matching_lines(const std::vector<std::string_view>& lines, const LinePattern& pattern);

// The line with every double-quoted span removed, quotes included; an unclosed quote drops the rest.
std::string strip_quoted(std::string_view line);

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes);

}  // namespace vornalith::langdetect

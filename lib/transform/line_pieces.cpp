/*
 * Splits text into lines, each as content and terminator that join back into the source, and trims
 * Unicode white space from both ends of a string.
 */
#include "transform/line_pieces.h"

#include "text/unicode.h"

namespace vornalith::transform {

bool LinePieces::next(LinePiece& piece) {
    // Text ending in a line feed gives no extra empty line: "a\n" is one piece.
    if (pos_ >= text_.size()) return false;
    const std::size_t lf = text_.find('\n', pos_);
    if (lf == std::string_view::npos) {
        piece = {text_.substr(pos_), {}};
        pos_ = text_.size();
        return true;
    }
    std::size_t content_end = lf;
    // The bound keeps the look back inside this line. A carriage return without a line feed stays
    // in the content.
    if (content_end > pos_ && text_[content_end - 1] == '\r') --content_end;
    piece = {text_.substr(pos_, content_end - pos_), text_.substr(content_end, lf + 1 - content_end)};
    pos_ = lf + 1;
    return true;
}

// The zero-width space U+200B is not in this set, so trimming keeps it.
bool is_unicode_whitespace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

std::string_view trim_unicode_whitespace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!is_unicode_whitespace(text::next_code_point(s, next))) break;
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Steps back over continuation bytes to a possible lead byte: for U+3000, stored as E3 80
        // 80, that is two steps.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t probe = start;
        // The decoded character must end exactly at the current end, otherwise trimming stops.
        if (!is_unicode_whitespace(text::next_code_point(s, probe)) || probe != end) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace vornalith::transform

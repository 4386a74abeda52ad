// Line pieces and Unicode whitespace, shared by the line, case, number and statistics actions.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/unicode.h"

namespace vornalith::transform {

// One line: its content and its ending ("\r\n", "\n", or empty for a last line without LF).
struct LinePiece {
    std::string_view content;
    std::string_view ending;
};

// Walks the pieces of a text cut directly after every LF. An empty text has no pieces; a text ending
// with LF has no empty piece after it.
class LinePieces {
public:
    explicit LinePieces(std::string_view text) : text_(text) {}
    bool next(LinePiece& piece);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The Unicode White_Space set.
inline bool is_unicode_whitespace(char32_t cp) { return text::is_white_space(cp); }
// `s` without leading and trailing Unicode whitespace.
inline std::string_view trim_unicode_whitespace(std::string_view s) { return text::trim_white_space(s); }

}  // namespace vornalith::transform

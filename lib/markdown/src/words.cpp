/*
 * Walks the text by code point, noting where the first one that is not white space begins and
 * cutting at the next white space, so leading space is skipped.
 */
#include "words.h"

#include <unicode/uchar.h>

#include "text/unicode.h"

namespace vornalith::markdown {

std::string_view first_unicode_word(std::string_view text) {
    std::size_t i = 0;
    std::size_t begin = std::string_view::npos;
    while (i < text.size()) {
        // Saved first because next_code_point moves `i` past the character.
        const std::size_t at = i;
        const bool space = u_isUWhiteSpace(static_cast<UChar32>(text::next_code_point(text, i)));
        if (space && begin != std::string_view::npos) return text.substr(begin, at - begin);
        if (!space && begin == std::string_view::npos) begin = at;
    }
    return begin == std::string_view::npos ? std::string_view() : text.substr(begin);
}

}  // namespace vornalith::markdown

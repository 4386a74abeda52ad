/*
 * Shortens a text by counting characters rather than bytes.
 */
#include "base/echo.h"

namespace vornalith {

std::string echoed_value(std::string_view text) {
    constexpr std::size_t kShown = 100;
    std::size_t end = 0;
    for (std::size_t shown = 0; end < text.size() && shown < kShown; ++shown) {
        // Takes the lead byte; the loop below adds its continuation bytes, so a two-byte "é"
        // counts once.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    if (end >= text.size()) return std::string(text);
    return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace vornalith

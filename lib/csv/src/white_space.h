// Unicode White_Space in UTF-8 without decoding: the byte lengths of a space character starting at or
// ending before a position.
#pragma once

#include <cstddef>

namespace vornalith::csv {

inline std::size_t space_at(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = *p;
    if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
    if (b < 0xC2) return 0;
    if (b == 0xC2) return end - p >= 2 && (p[1] == 0x85 || p[1] == 0xA0) ? 2 : 0;
    if (end - p < 3) return 0;
    if (b == 0xE1) return p[1] == 0x9A && p[2] == 0x80 ? 3 : 0;  // U+1680
    if (b == 0xE2 && p[1] == 0x80)  // U+2000..200A, U+2028, U+2029, U+202F
        return (p[2] >= 0x80 && p[2] <= 0x8A) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF ? 3 : 0;
    if (b == 0xE2) return p[1] == 0x81 && p[2] == 0x9F ? 3 : 0;  // U+205F
    if (b == 0xE3) return p[1] == 0x80 && p[2] == 0x80 ? 3 : 0;  // U+3000
    return 0;
}

inline std::size_t space_before(const unsigned char* begin, const unsigned char* p) {
    if (p - begin >= 1 && space_at(p - 1, p) == 1) return 1;
    if (p - begin >= 2 && space_at(p - 2, p) == 2) return 2;
    if (p - begin >= 3 && space_at(p - 3, p) == 3) return 3;
    return 0;
}

}  // namespace vornalith::csv

/*
 * Scans the bytes once from the front and reports the first place where they stop being UTF-8.
 * Runs of ASCII pass eight bytes at a time; any other character is checked by its lead byte, its
 * second byte and then the remaining continuation bytes. The position moves only past whole valid
 * characters, so the index in a message is where the faulty one starts.
 */
#include "transform/actions/utf8_error.h"

#include <cstdint>
#include <cstring>

namespace vornalith::transform::actions {

std::optional<std::string> utf8_error(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    auto invalid = [&](std::size_t length) {
        return "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " + std::to_string(i);
    };
    auto incomplete = [&] { return "incomplete utf-8 byte sequence from index " + std::to_string(i); };
    auto is_cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            // The copy allows any alignment, and the mask tests the top bit of all eight bytes, so
            // byte order does not matter.
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t width;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        // C0 and C1 are left out because they could only start overlong forms.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            width = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            width = 3;
            // A lower second byte after E0 would be overlong; a higher one after ED would encode a
            // surrogate.
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            width = 4;
            if (b0 == 0xF0) lo = 0x90;
            // Anything higher would pass U+10FFFF.
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return invalid(1);
        }
        if (i + 1 >= n) return incomplete();
        if (s[i + 1] < lo || s[i + 1] > hi) return invalid(1);
        for (std::size_t k = 2; k < width; ++k) {
            if (i + k >= n) return incomplete();
            // The k bytes before the bad one form the reported part: E2 82 41 gives a length of 2.
            if (!is_cont(s[i + k])) return invalid(k);
        }
        i += width;
    }
    return std::nullopt;
}

}  // namespace vornalith::transform::actions

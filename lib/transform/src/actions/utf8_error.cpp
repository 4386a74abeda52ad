/*
 * Finds ill-formed UTF-8 and either describes the first fault or replaces each one. Both public
 * functions rest on find_fault, which gives a fault's index and length, with length 0 meaning that
 * the bytes end inside a character. The replacing function calls it again from the end of each
 * fault and copies the valid stretches between.
 */
#include "actions/utf8_error.h"

#include <cstdint>
#include <cstring>

namespace vornalith::transform::actions {

namespace {

struct Fault {
    std::size_t index;   // where the ill-formed part starts
    std::size_t length;  // its length, 0 when the bytes end inside a character
};

// The first fault at or after `from`, or nullopt when the rest is valid.
std::optional<Fault> find_fault(std::string_view bytes, std::size_t from) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = from;
    while (i < n) {
        // Skips eight ASCII bytes at a time: the mask tests each byte's high bit, so byte order
        // doesn't matter, and memcpy avoids an unaligned read.
        if (i + 8 <= n) {
            std::uint64_t word;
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
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            width = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            width = 3;
            // The narrowed ranges shut out overlong forms (after E0 and F0), surrogates (after ED)
            // and values above U+10FFFF (after F4).
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            width = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return Fault{i, 1};
        }
        if (i + 1 >= n) return Fault{i, 0};
        // Length 1 leaves the second byte out of the fault, so a search that resumes there can
        // take it as a new character.
        if (s[i + 1] < lo || s[i + 1] > hi) return Fault{i, 1};
        for (std::size_t k = 2; k < width; ++k) {
            if (i + k >= n) return Fault{i, 0};
            // For E2 82 41 this gives length 2, and the 41 survives as "A".
            if ((s[i + k] & 0xC0) != 0x80) return Fault{i, k};
        }
        i += width;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
    const auto fault = find_fault(bytes, 0);
    if (!fault) return std::nullopt;
    if (fault->length == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(fault->index);
    return "invalid utf-8 sequence of " + std::to_string(fault->length) + " bytes from index " +
           std::to_string(fault->index);
}

std::string with_replacement_characters(std::string bytes) {
    auto fault = find_fault(bytes, 0);
    if (!fault) return bytes;
    std::string out;
    out.reserve(bytes.size() + 16);
    std::size_t copied = 0;
    while (fault) {
        out.append(bytes, copied, fault->index - copied);
        out.append("\xEF\xBF\xBD");
        // An incomplete end takes all remaining bytes, so the next search finds nothing and the
        // last append adds nothing.
        copied = fault->length == 0 ? bytes.size() : fault->index + fault->length;
        fault = find_fault(bytes, copied);
    }
    out.append(bytes, copied, std::string::npos);
    return out;
}

}  // namespace vornalith::transform::actions

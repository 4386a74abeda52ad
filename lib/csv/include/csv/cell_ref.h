// The layout of a cell reference. Bit 63: the cell is an owned slot (the low bits are its index).
// Otherwise bit 62 picks the buffer (0: the parsed text, 1: the unescaped fields), bit 61 marks a
// cell that needs no quotes, bits 24..60 are the offset and bits 0..23 the length. Zero is "".
#pragma once

#include <cstdint>

namespace vornalith::csv {

using CellRef = std::uint64_t;

}  // namespace vornalith::csv

namespace vornalith::csv::cell_ref {

inline constexpr CellRef kOwned = CellRef{1} << 63;
inline constexpr CellRef kUnescaped = CellRef{1} << 62;
inline constexpr CellRef kPlain = CellRef{1} << 61;
inline constexpr int kLengthBits = 24;
inline constexpr CellRef kMaxLength = (CellRef{1} << kLengthBits) - 1;
inline constexpr CellRef kMaxOffset = (CellRef{1} << (61 - kLengthBits)) - 1;

inline bool fits_view(std::uint64_t offset, std::uint64_t length) {
    return length <= kMaxLength && offset <= kMaxOffset;
}
inline CellRef view(std::uint64_t offset, std::uint64_t length, CellRef flags) {
    return length == 0 ? 0 : flags | (offset << kLengthBits) | length;
}
inline CellRef owned(std::uint32_t slot) { return kOwned | slot; }
inline bool is_owned(CellRef ref) { return (ref & kOwned) != 0; }
inline std::uint32_t slot(CellRef ref) { return static_cast<std::uint32_t>(ref & ~kOwned); }
inline std::uint64_t offset(CellRef ref) { return (ref & (kPlain - 1)) >> kLengthBits; }
inline std::uint64_t length(CellRef ref) { return ref & kMaxLength; }

}  // namespace vornalith::csv::cell_ref

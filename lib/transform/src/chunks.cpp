/*
 * Cuts a text into consecutive byte ranges that together cover it without splitting a UTF-8
 * sequence; an empty text gives no ranges.
 */
#include "transform/chunks.h"

namespace vornalith::transform {

std::vector<ChunkRange> chunk_ranges(std::string_view text, std::size_t chunk_bytes) {
    std::vector<ChunkRange> ranges;
    const std::size_t size = text.size();
    // chunk_bytes must not be zero, as it divides here.
    ranges.reserve(size / chunk_bytes + 1);
    std::size_t begin = 0;
    while (begin < size) {
        // With chunk_bytes 4, "abcé" has a tentative end at 4, inside the two-byte é, so the end
        // moves on to 5.
        std::size_t end = size - begin <= chunk_bytes ? size : begin + chunk_bytes;
        while (end < size && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ranges.push_back({begin, end});
        begin = end;
    }
    return ranges;
}

}  // namespace vornalith::transform

// Cutting a result into the pieces that travel to the page, never splitting a character.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vornalith::transform {

inline constexpr std::size_t kChunkBytes = 4u * 1024u * 1024u;

struct ChunkRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const ChunkRange&) const = default;
};

// Ranges of at least `chunk_bytes` (the last may be shorter) whose ends move past UTF-8 continuation
// bytes, so a range is at most 3 bytes longer. An empty text has none.
std::vector<ChunkRange> chunk_ranges(std::string_view text, std::size_t chunk_bytes = kChunkBytes);

}  // namespace vornalith::transform

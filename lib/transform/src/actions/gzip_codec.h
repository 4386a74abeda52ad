// One gzip member (RFC 1952) through zlib, in 64 KiB pieces so that work can be cancelled and its
// progress reported; decompression stops at a fixed output limit so a hostile member cannot exhaust
// memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

inline constexpr std::size_t kGzipPieceBytes = 65536;
inline constexpr std::size_t kGzipOutputLimit = 200u * 1024u * 1024u;

// Called with (work done, total work) at each piece.
using GzipProgress = std::function<void(std::uint64_t current, std::uint64_t total)>;

// Deflate level 6 behind the fixed header 1F 8B 08 00 00000000 00 FF (no name, time 0, unknown system).
// Fails with "Gzip compression failed: {}" or the cancellation sentence.
Result<std::string> gzip_compress(std::string_view bytes, const CancelCheck& cancelled, const GzipProgress& progress);

// The data of the first member (later bytes are ignored), checked against its CRC-32 and length.
// Fails with "Gzip decompression failed: {}", "Gzip output exceeds the 200 MB safety limit." or the
// cancellation sentence.
Result<std::string> gzip_decompress(std::string_view member, const CancelCheck& cancelled,
                                    const GzipProgress& progress);

}  // namespace vornalith::transform::actions

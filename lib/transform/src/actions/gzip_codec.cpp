/*
 * Compresses bytes into one gzip member and expands one again, driving zlib's streaming calls in
 * bounded steps. Both directions ask for cancellation before a step and report progress as they
 * go. Compression writes into one buffer sized in advance from zlib's bound, while decompression
 * grows its output as data arrives and gives up past a fixed limit. The zlib state sits in small
 * owner structs, so every early return releases it. Failures come back as sentences in the result.
 */
#include "actions/gzip_codec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace vornalith::transform::actions {

namespace {

// zlib counts in 32-bit units; longer buffers are handed over in slices of this size.
constexpr std::size_t kSliceBytes = std::size_t{1} << 30;

struct Deflater {
    // Zeroed because zlib reads the allocator fields during initialisation, and null there selects
    // its default allocator.
    z_stream stream{};
    // Set only once initialisation has succeeded, so the destructor never ends a stream that zlib
    // did not set up.
    bool open = false;
    ~Deflater() {
        if (open) deflateEnd(&stream);
    }
};

struct Inflater {
    // Zeroing also gives inflateInit2 an empty input, which the first turn of the reading loop
    // then fills.
    z_stream stream{};
    bool open = false;
    ~Inflater() {
        if (open) inflateEnd(&stream);
    }
};

// zlib leaves `msg` null for some errors, such as a failed allocation, so the return code supplies
// the words then.
std::string zlib_message(const z_stream& stream, int code) {
    if (stream.msg != nullptr) return stream.msg;
    return code == Z_MEM_ERROR ? "out of memory" : "zlib error " + std::to_string(code);
}

}  // namespace

Result<std::string> gzip_compress(std::string_view bytes, const CancelCheck& cancelled, const GzipProgress& progress) {
    Deflater deflater;
    z_stream& zs = deflater.stream;
    // Adding 16 to the window size of 15 makes zlib write a gzip wrapper instead of its own.
    if (int rc = deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); rc != Z_OK) {
        return Failure{"Gzip compression failed: " + zlib_message(zs, rc)};
    }
    deflater.open = true;
    // zlib keeps a pointer to this struct and reads it when the first output is written, so it
    // must outlive those calls. The zeroed fields mean no name, comment or extra data.
    gz_header header{};
    header.os = 255;
    if (int rc = deflateSetHeader(&zs, &header); rc != Z_OK) {
        return Failure{"Gzip compression failed: " + zlib_message(zs, rc)};
    }

    // The bound is generous; pages of it that the output never reaches are never touched.
    const std::size_t capacity = deflateBound(&zs, bytes.size()) + 64;
    // Plain new leaves the bytes uninitialised; std::make_unique would fill them with zeros and so
    // touch every page.
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t written = 0;
    // Runs deflate on the input already set in `zs`, appending at `written`. Without a flush it
    // stops when the piece is used up; with Z_FINISH it repeats while zlib answers Z_OK, until the
    // trailer is out.
    auto run = [&](int flush) -> int {
        int rc;
        do {
            const std::size_t room = std::min(capacity - written, kSliceBytes);
            zs.next_out = reinterpret_cast<Bytef*>(buffer.get() + written);
            zs.avail_out = static_cast<uInt>(room);
            rc = deflate(&zs, flush);
            written += room - zs.avail_out;
        } while (rc == Z_OK && (zs.avail_in > 0 || (flush == Z_FINISH)));
        return rc;
    };

    std::size_t fed = 0;
    // 150,000 bytes go in as 65,536, 65,536 and 18,928. Empty input skips the loop, and the
    // finishing call alone writes a valid empty member.
    while (fed < bytes.size()) {
        if (cancelled()) return cancelled_failure();
        const std::size_t piece = std::min(kGzipPieceBytes, bytes.size() - fed);
        progress(fed + piece, bytes.size());
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + fed));
        zs.avail_in = static_cast<uInt>(piece);
        // Z_BUF_ERROR says only that no progress was possible, so it does not end the work here.
        // The finishing call is stricter and accepts nothing but Z_STREAM_END.
        if (int rc = run(Z_NO_FLUSH); rc != Z_OK && rc != Z_BUF_ERROR) {
            return Failure{"Gzip compression failed: " + zlib_message(zs, rc)};
        }
        fed += piece;
    }
    if (int rc = run(Z_FINISH); rc != Z_STREAM_END) {
        return Failure{"Gzip compression failed: " + zlib_message(zs, rc)};
    }
    return std::string(buffer.get(), written);
}

Result<std::string> gzip_decompress(std::string_view member, const CancelCheck& cancelled,
                                    const GzipProgress& progress) {
    Inflater inflater;
    z_stream& zs = inflater.stream;
    if (int rc = inflateInit2(&zs, 15 + 16); rc != Z_OK) {
        return Failure{"Gzip decompression failed: " + zlib_message(zs, rc)};
    }
    inflater.open = true;
    gz_header header{};
    // zlib fills `header` while it inflates; its `done` field later tells a bad header from bad
    // data.
    inflateGetHeader(&zs, &header);

    std::string out;
    std::size_t consumed = 0;  // input bytes handed to zlib so far
    for (;;) {
        if (cancelled()) return cancelled_failure();
        // New input is set only when the last slice is used up, because overwriting `next_in`
        // earlier would lose unread bytes.
        if (zs.avail_in == 0 && consumed < member.size()) {
            const std::size_t slice = std::min(kSliceBytes, member.size() - consumed);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data() + consumed));
            zs.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        // Grow by doubling, but never past the limit plus one piece: a bomb meets the limit having
        // allocated no more than that.
        if (out.capacity() - out.size() < kGzipPieceBytes) {
            out.reserve(std::min(std::max(out.capacity() * 2, out.size() + kGzipPieceBytes),
                                 kGzipOutputLimit + kGzipPieceBytes + 1));
        }
        const std::size_t at = out.size();
        out.resize(at + kGzipPieceBytes);
        // Taken afresh on each turn, since growing the string may have moved its bytes.
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        zs.avail_out = static_cast<uInt>(kGzipPieceBytes);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(at + kGzipPieceBytes - zs.avail_out);
        progress(consumed - zs.avail_in, member.size());
        // Tested before the return code, so a member that ends just past 209,715,200 bytes is
        // refused too, while one of exactly that size passes.
        if (out.size() > kGzipOutputLimit) return Failure{"Gzip output exceeds the 200 MB safety limit."};
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        // A cut-off member can still give Z_OK on the turn that takes its last byte. The next turn
        // has nothing to read and ends here, as an empty `member` does at once.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && consumed == member.size()) {
            return Failure{"Gzip decompression failed: unexpected end of file"};
        }
        if (rc == Z_BUF_ERROR) continue;
        if (rc == Z_DATA_ERROR) {
            const std::string_view why = zs.msg != nullptr ? zs.msg : "";
            if (header.done != 1) return Failure{"Gzip decompression failed: invalid gzip header"};
            // zlib reports a wrong CRC or length in the trailer only through these message texts;
            // the code is Z_DATA_ERROR for them as well.
            if (why == "incorrect data check" || why == "incorrect length check") {
                return Failure{"Gzip decompression failed: corrupt gzip stream does not have a matching checksum"};
            }
            return Failure{"Gzip decompression failed: corrupt deflate stream"};
        }
        return Failure{"Gzip decompression failed: " + zlib_message(zs, rc)};
    }
    return out;
}

}  // namespace vornalith::transform::actions

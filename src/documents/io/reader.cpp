#include "documents/io/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "documents/io/codecs.h"
#include "storage/settings.h"

namespace vornalith {

Result<UniqueFd> open_authorized_path(const std::filesystem::path& path) {
    // The path was checked to be a regular file, but something else may stand there by now: without
    // O_NONBLOCK a FIFO would block the open for ever, and only the opened descriptor tells the truth.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return Failure{"Failed to open authorized document: " + errno_text(errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Failure{"Failed to open authorized document: " + errno_text(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"Failed to open authorized document: it is no longer a regular file."};
    return fd;
}

Status check_read_cancelled(const std::atomic<bool>& cancelled) {
    if (cancelled.load(std::memory_order_acquire)) return "File read cancelled.";
    return std::nullopt;
}

LineEnding default_line_ending_setting(const AppStorage& storage) {
    auto value = get_setting(storage, setting_keys::kDefaultLineEnding);
    if (!value || !*value) return LineEnding::Lf;
    auto parsed = parse_line_ending(**value);
    return parsed ? *parsed : LineEnding::Lf;
}

namespace {

constexpr std::string_view kFileTooLarge = "File exceeds the maximum supported size of 200 MB";

// Reads the whole file through one buffer small enough to stay in the cache, giving each piece to
// `consume` while it is still there; the cancel flag is checked before each read.
template <typename Consume>
std::optional<ReadFileError> read_pieces(int fd, const std::atomic<bool>& cancelled, Consume&& consume) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kReadChunkBytes);
    std::size_t total = 0;
    for (;;) {
        if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
        const ssize_t got = ::read(fd, buffer.get(), kReadChunkBytes);
        if (got < 0) {
            if (errno == EINTR) continue;
            return ReadFileError::message("Failed to read file: " + errno_text(errno));
        }
        if (got == 0) return std::nullopt;
        total += static_cast<std::size_t>(got);
        if (total > kMaxDocumentBytes) return ReadFileError::message(std::string(kFileTooLarge));
        if (auto error = consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) return error;
    }
}

// A buffer about to receive `size` bytes, backed with memory in one call.
std::string reserved_buffer(std::size_t size) {
    std::string out;
    out.reserve(size);
    prefault_buffer(out.data(), out.capacity());
    return out;
}

// Windows-1252 is read twice from the page cache, once to size the text and once to decode it,
// so that the file's bytes never need a buffer of their own. A file changed between the passes
// is decoded as the second pass finds it.
DecodeResult read_windows1252(int fd, const std::atomic<bool>& cancelled) {
    std::string head;
    std::size_t size = 0;
    bool undefined = false;
    if (auto error = read_pieces(fd, cancelled, [&](std::string_view piece) -> std::optional<ReadFileError> {
            if (head.size() < 4) head.append(piece.substr(0, 4 - head.size()));
            const auto piece_size = windows1252_decoded_size(piece);
            undefined |= !piece_size;
            size += piece_size.value_or(0);
            return std::nullopt;
        })) {
        return std::move(*error);
    }
    if (is_utf32_bom(head)) return ReadFileError::message("UTF-32 files are not supported.");
    if (undefined) return ReadFileError::message(std::string(kWindows1252Undefined));
    if (size > kMaxDocumentBytes) return ReadFileError::message(std::string(kDecodedTooLarge));
    if (::lseek(fd, 0, SEEK_SET) != 0) return ReadFileError::message("Failed to read file: " + errno_text(errno));
    std::string text = reserved_buffer(size + kWindows1252AppendSlack);
    if (auto error = read_pieces(fd, cancelled, [&](std::string_view piece) -> std::optional<ReadFileError> {
            if (append_windows1252(piece, text)) return std::nullopt;
            return ReadFileError::message(std::string(kWindows1252Undefined));
        })) {
        return std::move(*error);
    }
    return DecodedText{std::move(text), DocumentEncoding::Windows1252};
}

}  // namespace

ReadResult read_document_text(const std::filesystem::path& path, const std::atomic<bool>& cancelled,
                              const AppStorage& storage, std::optional<DocumentEncoding> encoding) {
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    auto opened = open_authorized_path(path);
    if (!opened) return ReadFileError::message(opened.error());
    UniqueFd fd = std::move(opened).value();
    struct stat info {};
    const std::size_t file_size =
        ::fstat(fd.get(), &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;

    DecodedText decoded;
    if (encoding == DocumentEncoding::Windows1252) {
        auto result = read_windows1252(fd.get(), cancelled);
        if (auto* error = std::get_if<ReadFileError>(&result)) return std::move(*error);
        decoded = std::move(std::get<DecodedText>(result));
    } else {
        // UTF-8 is validated piece by piece as it is read, not in a second pass over the whole text.
        const bool may_be_utf8 = !encoding || *encoding == DocumentEncoding::Utf8 || *encoding == DocumentEncoding::Utf8Bom;
        Utf8Validator validator;
        std::string bytes = reserved_buffer(std::min(file_size, kMaxDocumentBytes));
        if (auto error = read_pieces(fd.get(), cancelled, [&](std::string_view piece) -> std::optional<ReadFileError> {
                if (may_be_utf8) validator.feed(piece);
                bytes.append(piece);
                return std::nullopt;
            })) {
            return std::move(*error);
        }
        const std::optional<bool> utf8_valid = may_be_utf8 ? std::optional<bool>(validator.finish()) : std::nullopt;
        if (encoding) {
            auto result = decode_with_encoding(std::move(bytes), *encoding, utf8_valid);
            if (!result) return ReadFileError::message(result.error());
            decoded = DecodedText{std::move(result).value(), *encoding};
        } else {
            auto result = detect_and_decode(std::move(bytes), utf8_valid);
            if (auto* error = std::get_if<ReadFileError>(&result)) return std::move(*error);
            decoded = std::move(std::get<DecodedText>(result));
        }
    }
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    fd.reset();
    if (decoded.text.size() > kMaxDocumentBytes) {
        return ReadFileError::message(std::string(kDecodedTooLarge));
    }
    const LineEnding line_ending = detect_line_ending(decoded.text, default_line_ending_setting(storage));
    return ReadOutcome{std::move(decoded.text), line_ending, decoded.encoding};
}

}  // namespace vornalith

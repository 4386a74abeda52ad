#include "documents/io/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

using EncodingResult = std::variant<DocumentEncoding, ReadFileError>;

ReadFileError write_error(int error) { return ReadFileError::message("Failed to read file: " + errno_text(error)); }

// The memory file a read fills.
Result<ByteBuffer> new_memory_file() {
    int error = 0;
    ByteBuffer buffer = ByteBuffer::memory_file(error);
    if (error != 0) return Failure{"Failed to read file: " + errno_text(error)};
    return buffer;
}

// Windows-1252 is decoded piece by piece into a small buffer that stays in the cache and from there
// into the memory file. Past the size limit nothing more is written, but the rest is still checked
// for undefined bytes, which are reported first.
EncodingResult read_windows1252(int fd, const std::atomic<bool>& cancelled, ByteBuffer& text) {
    std::string head;
    std::size_t size = 0;
    bool undefined = false;
    std::string decoded;
    decoded.reserve(3 * kReadChunkBytes + kWindows1252AppendSlack);
    if (auto error = read_pieces(fd, cancelled, [&](std::string_view piece) -> std::optional<ReadFileError> {
            if (head.size() < 4) head.append(piece.substr(0, 4 - head.size()));
            if (undefined) return std::nullopt;
            if (size > kMaxDocumentBytes) {
                undefined = !windows1252_decoded_size(piece);
                return std::nullopt;
            }
            decoded.clear();
            if (!append_windows1252(piece, decoded)) {
                undefined = true;
                return std::nullopt;
            }
            size += decoded.size();
            if (size > kMaxDocumentBytes) return std::nullopt;
            if (const int error = text.append(decoded)) return write_error(error);
            return std::nullopt;
        })) {
        return std::move(*error);
    }
    if (is_utf32_bom(head)) return ReadFileError::message("UTF-32 files are not supported.");
    if (undefined) return ReadFileError::message(std::string(kWindows1252Undefined));
    if (size > kMaxDocumentBytes) return ReadFileError::message(std::string(kDecodedTooLarge));
    return DocumentEncoding::Windows1252;
}

// Other encodings: the file's bytes go into the memory file as they are, UTF-8 checked on the way;
// valid UTF-8 without a mark stays there, anything else is converted from it into memory.
EncodingResult read_bytes(int fd, const std::atomic<bool>& cancelled, std::optional<DocumentEncoding> encoding,
                        ByteBuffer& text) {
    const bool may_be_utf8 = !encoding || *encoding == DocumentEncoding::Utf8 || *encoding == DocumentEncoding::Utf8Bom;
    Utf8Validator validator;
    if (auto error = read_pieces(fd, cancelled, [&](std::string_view piece) -> std::optional<ReadFileError> {
            if (may_be_utf8) validator.feed(piece);
            if (const int error = text.append(piece)) return write_error(error);
            return std::nullopt;
        })) {
        return std::move(*error);
    }
    const std::optional<bool> utf8_valid = may_be_utf8 ? std::optional<bool>(validator.finish()) : std::nullopt;
    const std::string_view bytes = text.view();
    if (!encoding) {
        auto detected = detect_encoding(bytes, utf8_valid);
        if (auto* error = std::get_if<ReadFileError>(&detected)) return std::move(*error);
        encoding = std::get<DocumentEncoding>(detected);
    }
    if (decodes_unchanged(bytes, *encoding, utf8_valid)) return *encoding;
    auto result = decode_with_encoding(std::string(bytes), *encoding, utf8_valid);
    if (!result) return ReadFileError::message(result.error());
    text = ByteBuffer(std::move(result).value());
    return *encoding;
}

}  // namespace

ReadResult read_document_text(const std::filesystem::path& path, const std::atomic<bool>& cancelled,
                              const AppStorage& storage, std::optional<DocumentEncoding> encoding) {
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    auto opened = open_authorized_path(path);
    if (!opened) return ReadFileError::message(opened.error());
    UniqueFd fd = std::move(opened).value();
    auto memory_file = new_memory_file();
    if (!memory_file) return ReadFileError::message(memory_file.error());
    ByteBuffer text = std::move(memory_file).value();

    EncodingResult result = encoding == DocumentEncoding::Windows1252 ? read_windows1252(fd.get(), cancelled, text)
                                                                   : read_bytes(fd.get(), cancelled, encoding, text);
    if (auto* error = std::get_if<ReadFileError>(&result)) return std::move(*error);
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    fd.reset();
    if (text.size() > kMaxDocumentBytes) return ReadFileError::message(std::string(kDecodedTooLarge));
    const LineEnding line_ending = detect_line_ending(text.view(), default_line_ending_setting(storage));
    return ReadOutcome{std::move(text), line_ending, std::get<DocumentEncoding>(result)};
}

}  // namespace vornalith

#include "documents/io/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

ReadResult read_document_text(const std::filesystem::path& path, const std::atomic<bool>& cancelled,
                              const AppStorage& storage, std::optional<DocumentEncoding> encoding) {
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    auto opened = open_authorized_path(path);
    if (!opened) return ReadFileError::message(opened.error());
    UniqueFd fd = std::move(opened).value();

    // The chunks are read straight into the document's buffer, reserved once from the size the
    // file has now (it may still grow or shrink while it is read).
    std::string bytes;
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kMaxDocumentBytes) + kReadChunkBytes);
        prefault_buffer(bytes.data(), bytes.capacity());
    }
    for (;;) {
        if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
        const std::size_t before = bytes.size();
        bytes.resize(before + kReadChunkBytes);
        const ssize_t got = ::read(fd.get(), bytes.data() + before, kReadChunkBytes);
        const int error = errno;
        bytes.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (error == EINTR) continue;
            return ReadFileError::message("Failed to read file: " + errno_text(error));
        }
        if (got == 0) break;
        if (bytes.size() > kMaxDocumentBytes) {
            return ReadFileError::message("File exceeds the maximum supported size of 200 MB");
        }
    }
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    fd.reset();

    DecodedText decoded;
    if (encoding) {
        auto result = decode_with_encoding(std::move(bytes), *encoding);
        if (!result) return ReadFileError::message(result.error());
        decoded = DecodedText{std::move(result).value(), *encoding};
    } else {
        auto result = detect_and_decode(std::move(bytes));
        if (auto* error = std::get_if<ReadFileError>(&result)) return std::move(*error);
        decoded = std::move(std::get<DecodedText>(result));
    }
    if (decoded.text.size() > kMaxDocumentBytes) {
        return ReadFileError::message(std::string(kDecodedTooLarge));
    }
    const LineEnding line_ending = detect_line_ending(decoded.text, default_line_ending_setting(storage));
    return ReadOutcome{std::move(decoded.text), line_ending, decoded.encoding};
}

}  // namespace vornalith

#include "documents/io/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "documents/io/codecs.h"
#include "documents/io/parallel_slices.h"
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

// Valid UTF-8 without a mark stays in the memory file; anything else is converted from it into memory.
EncodingResult finish_bytes(ByteBuffer& text, std::optional<DocumentEncoding> encoding, std::optional<bool> utf8_valid) {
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

bool may_be_utf8(std::optional<DocumentEncoding> encoding) {
    return !encoding || *encoding == DocumentEncoding::Utf8 || *encoding == DocumentEncoding::Utf8Bom;
}

// Other encodings: the file's bytes go into the memory file as they are, UTF-8 checked on the way.
EncodingResult read_bytes(int fd, const std::atomic<bool>& cancelled, std::optional<DocumentEncoding> encoding,
                          ByteBuffer& text) {
    const bool check = may_be_utf8(encoding);
    Utf8Validator validator;
    if (auto error = read_pieces(fd, cancelled, [&](std::string_view piece) -> std::optional<ReadFileError> {
            if (check) validator.feed(piece);
            if (const int error = text.append(piece)) return write_error(error);
            return std::nullopt;
        })) {
        return std::move(*error);
    }
    return finish_bytes(text, encoding, check ? std::optional<bool>(validator.finish()) : std::nullopt);
}

// A large file is read in slices on several threads, each straight into its place in a memory file
// of the file's size, so that the kernel allocates the pages on several cores. When the file turns
// out to have changed size meanwhile, the slices are dropped and it is read again in one piece.
struct SliceOutcome {
    std::optional<ReadFileError> error;
    bool changed = false;  // the file ended early, or a slice did not decode to its measured size
};

// The first failure in file order; whether a slice saw the file change.
std::optional<ReadFileError> first_error(std::vector<SliceOutcome>& slices, bool& changed) {
    changed = false;
    for (auto& slice : slices) {
        if (slice.error) return std::move(slice.error);
        changed |= slice.changed;
    }
    return std::nullopt;
}

// Whether the file has bytes past `size`.
bool grew_past(int fd, std::size_t size) {
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::pread(fd, &byte, 1, static_cast<off_t>(size));
    } while (got < 0 && errno == EINTR);
    return got != 0;  // an error counts as a change: the read in one piece then reports it
}

// Reads [begin, end) of the file in chunks, each to `place(at)`, handing it to `consume(at, size)`
// while it is in the cache (false stops the slice); the cancel flag is checked before each chunk.
template <typename Place, typename Consume>
void read_slice(int fd, const std::atomic<bool>& cancelled, std::size_t begin, std::size_t end, SliceOutcome& outcome,
                Place&& place, Consume&& consume) {
    for (std::size_t at = begin; at < end;) {
        if (auto error = check_read_cancelled(cancelled)) {
            outcome.error = ReadFileError::message(*error);
            return;
        }
        const ssize_t got = ::pread(fd, place(at), std::min(kReadChunkBytes, end - at), static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            outcome.error = ReadFileError::message("Failed to read file: " + errno_text(errno));
            return;
        }
        if (got == 0) {
            outcome.changed = true;
            return;
        }
        if (!consume(at, static_cast<std::size_t>(got))) return;
        at += static_cast<std::size_t>(got);
    }
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The bytes of a large file, each slice checked as UTF-8 on its own thread. A slice's check starts
// past the continuation bytes at its start and stops before the character begun last in it (its lead
// byte and continuation bytes; a character is at most four bytes), so that in valid text every part
// checked starts and ends between characters; the few bytes around each cut are checked afterwards.
// A text is valid exactly when all these parts are.
std::optional<EncodingResult> read_bytes_in_slices(int fd, std::size_t size, std::size_t count,
                                                   const std::atomic<bool>& cancelled,
                                                   std::optional<DocumentEncoding> encoding, ByteBuffer& text) {
    int map_error = 0;
    ByteBuffer mapped = ByteBuffer::memory_file_of_size(size, map_error);
    if (map_error != 0) return write_error(map_error);
    char* const out = mapped.data();
    const bool check = may_be_utf8(encoding);
    std::vector<SliceOutcome> outcomes(count);
    std::vector<std::size_t> checked_from(count);  // where each slice's check starts and stops
    std::vector<std::size_t> checked_to(count);
    std::vector<char> valid(count, 1);
    run_slices(count, [&](std::size_t i) {
        const std::size_t begin = slice_start(size, count, i);
        const std::size_t end = slice_start(size, count, i + 1);
        Utf8Validator validator;
        std::size_t fed = begin;  // checked up to here
        const auto place = [out](std::size_t at) { return out + at; };
        read_slice(fd, cancelled, begin, end, outcomes[i], place, [&](std::size_t at, std::size_t got) {
            if (!check) return true;
            const std::size_t read_to = at + got;
            if (at == begin && i > 0) {
                while (fed < std::min(begin + 3, read_to) && is_continuation(out[fed])) ++fed;
                checked_from[i] = fed;
            }
            std::size_t upto = read_to;
            if (read_to < end) {
                upto = read_to >= fed + 3 ? read_to - 3 : fed;  // the slice's last bytes wait for the cut
            } else if (i + 1 < count) {
                while (upto > end - 3 && upto > fed && is_continuation(out[upto - 1])) --upto;
                if (upto > fed && static_cast<unsigned char>(out[upto - 1]) >= 0xC0) --upto;
            }
            validator.feed(std::string_view(out + fed, upto - fed));
            fed = upto;
            return true;
        });
        checked_to[i] = fed;
        valid[i] = !check || validator.finish();
    });
    bool changed = false;
    if (auto error = first_error(outcomes, changed)) return std::move(*error);
    if (changed || grew_past(fd, size)) return std::nullopt;
    std::optional<bool> utf8_valid;
    if (check) {
        bool all = std::all_of(valid.begin(), valid.end(), [](char v) { return v != 0; });
        for (std::size_t i = 0; all && i + 1 < count; ++i) {
            all = is_valid_utf8_document(std::string_view(out + checked_to[i], checked_from[i + 1] - checked_to[i]));
        }
        utf8_valid = all;
    }
    text = std::move(mapped);
    return finish_bytes(text, encoding, utf8_valid);
}

// Windows-1252 in slices: each slice is measured first (its decoded size, and whether it holds an
// undefined byte), then read again and decoded into its place in a memory file of the decoded size.
// A slice that no longer decodes to its measured size means the file changed in between.
std::optional<EncodingResult> read_windows1252_in_slices(int fd, std::size_t size, std::size_t count,
                                                         const std::atomic<bool>& cancelled, ByteBuffer& text) {
    std::vector<std::unique_ptr<char[]>> buffers;
    for (std::size_t i = 0; i < count; ++i) buffers.push_back(std::make_unique_for_overwrite<char[]>(kReadChunkBytes));
    std::vector<SliceOutcome> outcomes(count);
    std::vector<std::size_t> sizes(count, 0);
    std::vector<char> undefined(count, 0);
    std::string head;
    run_slices(count, [&](std::size_t i) {
        char* const buffer = buffers[i].get();
        read_slice(fd, cancelled, slice_start(size, count, i), slice_start(size, count, i + 1), outcomes[i],
                   [buffer](std::size_t) { return buffer; },
                   [&](std::size_t at, std::size_t got) {
                       if (at == 0) head.assign(buffer, std::min<std::size_t>(got, 4));
                       if (undefined[i]) return true;  // read on: a later failure to read comes first
                       const auto decoded = windows1252_decoded_size(std::string_view(buffer, got));
                       undefined[i] = !decoded;
                       sizes[i] += decoded.value_or(0);
                       return true;
                   });
    });
    bool changed = false;
    if (auto error = first_error(outcomes, changed)) return std::move(*error);
    if (changed || grew_past(fd, size)) return std::nullopt;
    if (is_utf32_bom(head)) return ReadFileError::message("UTF-32 files are not supported.");
    if (std::any_of(undefined.begin(), undefined.end(), [](char u) { return u != 0; })) {
        return ReadFileError::message(std::string(kWindows1252Undefined));
    }
    std::vector<std::size_t> offsets(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) offsets[i + 1] = offsets[i] + sizes[i];
    if (offsets[count] > kMaxDocumentBytes) return ReadFileError::message(std::string(kDecodedTooLarge));

    int map_error = 0;
    ByteBuffer mapped = ByteBuffer::memory_file_of_size(offsets[count], map_error);
    if (map_error != 0) return write_error(map_error);
    char* const out = mapped.data();
    run_slices(count, [&](std::size_t i) {
        char* const buffer = buffers[i].get();
        std::size_t written = offsets[i];
        read_slice(fd, cancelled, slice_start(size, count, i), slice_start(size, count, i + 1), outcomes[i],
                   [buffer](std::size_t) { return buffer; },
                   [&](std::size_t, std::size_t got) {
                       const auto decoded = decode_windows1252_within(std::string_view(buffer, got), out + written,
                                                                      offsets[i + 1] - written);
                       written += decoded.value_or(0);
                       outcomes[i].changed |= !decoded;
                       return decoded.has_value();
                   });
        outcomes[i].changed |= written != offsets[i + 1];
    });
    if (auto error = first_error(outcomes, changed)) return std::move(*error);
    if (changed || grew_past(fd, size)) return std::nullopt;
    text = std::move(mapped);
    return DocumentEncoding::Windows1252;
}

}  // namespace

ReadResult read_document_text(const std::filesystem::path& path, const std::atomic<bool>& cancelled,
                              const AppStorage& storage, std::optional<DocumentEncoding> encoding) {
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    auto opened = open_authorized_path(path);
    if (!opened) return ReadFileError::message(opened.error());
    UniqueFd fd = std::move(opened).value();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return ReadFileError::message("Failed to read file: " + errno_text(errno));
    const auto size = static_cast<std::size_t>(info.st_size);
    const bool windows1252 = encoding == DocumentEncoding::Windows1252;

    ByteBuffer text;
    std::optional<EncodingResult> result;
    if (const std::size_t count = size <= kMaxDocumentBytes ? slice_count_for(size) : 1; count > 1) {
        result = windows1252 ? read_windows1252_in_slices(fd.get(), size, count, cancelled, text)
                             : read_bytes_in_slices(fd.get(), size, count, cancelled, encoding, text);
    }
    if (!result) {
        auto memory_file = new_memory_file();
        if (!memory_file) return ReadFileError::message(memory_file.error());
        text = std::move(memory_file).value();
        result = windows1252 ? read_windows1252(fd.get(), cancelled, text)
                             : read_bytes(fd.get(), cancelled, encoding, text);
    }
    if (auto* error = std::get_if<ReadFileError>(&*result)) return std::move(*error);
    if (auto error = check_read_cancelled(cancelled)) return ReadFileError::message(*error);
    fd.reset();
    if (text.size() > kMaxDocumentBytes) return ReadFileError::message(std::string(kDecodedTooLarge));
    const LineEnding line_ending = detect_line_ending(text.view(), default_line_ending_setting(storage));
    return ReadOutcome{std::move(text), line_ending, std::get<DocumentEncoding>(*result)};
}

}  // namespace vornalith

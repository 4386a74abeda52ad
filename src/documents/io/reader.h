// Reading one granted document: the file is opened without following a link at its last
// component, read in chunks with the cancel flag checked before each, held to the size limit, then
// decoded and given its line ending. UTF-8 and Windows-1252 go straight into the memory file that
// carries the text to the page, checked or decoded piece by piece on the way; a large file is read
// in slices on several threads, each into its own place in that memory file.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "base/byte_buffer.h"
#include "base/formats.h"
#include "base/result.h"
#include "documents/io/posix_file.h"
#include "documents/io/text_decoding.h"
#include "storage/app_storage.h"

namespace vornalith {

inline constexpr std::size_t kReadChunkBytes = 262'144;

struct ReadOutcome {
    ByteBuffer text;  // a memory file unless the text had to be converted in memory
    LineEnding line_ending;
    DocumentEncoding encoding;
};

using ReadResult = std::variant<ReadOutcome, ReadFileError>;

// Read-only, refusing a symbolic link as the last component.
Result<UniqueFd> open_authorized_path(const std::filesystem::path& path);
// "File read cancelled." once the flag is set.
Status check_read_cancelled(const std::atomic<bool>& cancelled);
// The `default_line_ending` setting; `lf` when absent, unreadable or invalid.
LineEnding default_line_ending_setting(const AppStorage& storage);

// Blocking. `encoding` is the one the user chose; without it the encoding is detected.
ReadResult read_document_text(const std::filesystem::path& path, const std::atomic<bool>& cancelled,
                              const AppStorage& storage, std::optional<DocumentEncoding> encoding);

}  // namespace vornalith

// Writing documents so that a reader of the path sees the old file or the whole new one, never a
// part: the bytes go to a temporary file beside the target, are flushed, and then replace the
// target by one rename (or, for a new document, are linked to a name that must still be free).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/formats.h"
#include "base/result.h"

namespace vornalith {

// How many temporary names one write tries before it gives up.
inline constexpr int kTempFileAttempts = 128;

// The editor text (LF breaks) in the document's line ending and encoding. For `utf-8` with `lf`
// the answer is the text itself, so `storage` receives nothing.
Result<std::string_view> document_bytes(std::string_view text, LineEnding line_ending, DocumentEncoding encoding,
                                        std::string& storage);
// The encoded form of text whose line breaks are already final.
Result<std::string> encode_for_save(std::string_view text, DocumentEncoding encoding);

enum class Placement { Replace, CreateNew };

// Fills a temporary file beside `path` with `fill` (which answers 0 or an errno), gives it `mode`
// (else 0600), flushes it, then renames it over `path` or links it to the still-free name.
Status place_through_temp_file(const std::filesystem::path& path, const std::function<int(int fd)>& fill,
                               std::optional<mode_t> mode, Placement placement);

// ".<name>.<pid>.<counter>.tmp" beside the target; a name too long to leave room for the rest is
// shortened, so the temporary name always fits NAME_MAX.
std::filesystem::path temp_file_path(const std::filesystem::path& target, std::uint64_t counter);
// The value the next temporary file attempt of this process will take.
std::uint64_t peek_temp_file_counter();

// Replaces (or creates) the file at `path`; an existing file's permission bits are kept.
Status write_document_atomic(const std::filesystem::path& path, std::string_view text, LineEnding line_ending,
                             DocumentEncoding encoding);
// Creates a document at a path where nothing may exist yet, not even a dangling link; never
// overwrites.
Status create_new_document(const std::filesystem::path& path, std::string_view text, LineEnding line_ending,
                           DocumentEncoding encoding);

// Removes the temporary files in `folder` left by processes that died while saving.
void remove_dead_temp_files(const std::filesystem::path& folder);
// The same for the temporary files of one document, beside it; run when it is opened or saved.
void remove_dead_temp_files_of(const std::filesystem::path& document);

// fsync of the folder that holds `path`.
Status sync_parent_directory(const std::filesystem::path& path);

}  // namespace vornalith

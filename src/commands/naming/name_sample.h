// The beginning of an open document's file, read for naming it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "documents/registry/document_access.h"

namespace vornalith::commands {

inline constexpr std::size_t kNameSampleBytes = 8192;

// At most 8,192 bytes from the start of `path` as UTF-8 text (invalid sequences become U+FFFD). A
// file that cannot be opened or read gives what was read, possibly nothing: a symbolic link, FIFO or
// device is never followed, waited on or read.
std::string read_file_sample(const std::filesystem::path& path);

// Checks the calling window's read grant (and that a jotta is still in the notes folder), then
// samples the document's file. Fails only with the authorization sentences.
Result<std::string> read_name_sample(const AppPaths& paths, const AppStorage& storage, DocumentRegistry& documents,
                                     std::string_view window, std::string_view document_id, std::uint64_t generation);

}  // namespace vornalith::commands

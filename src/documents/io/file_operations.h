// The blocking file-system steps of renaming, deleting and duplicating documents. None of them
// ever replaces an existing file.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace vornalith {

// Links the new name to the file (failing when the name exists), then removes the old name; on a
// failed removal the new link is taken back.
Status rename_via_hard_link(const std::filesystem::path& old_path, const std::filesystem::path& new_path);

Status delete_document_file(const std::filesystem::path& path);

// Copies the whole file through a temporary file linked to the still-free `target`, flushed to disk. The copy gets
// the source's permission bits, so that a private file never becomes readable by others.
Status copy_document_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vornalith

// Duplicating a tracked document: beside the original ("notes-copy.txt"), or a local file into the
// notes folder as a new jotta. The copy is granted to the window, tracked and announced.
#pragma once

#include <cstdint>
#include <string_view>

#include "documents/services.h"

namespace vornalith {

enum class DuplicateDestination { BesideDocument, NotesFolder };

Result<DocumentDescriptor> duplicate_document(const DocumentServices& services, std::string_view window,
                                              std::string_view document_id, std::uint64_t generation,
                                              DuplicateDestination destination);

}  // namespace vornalith

// Renaming and deleting a jotta. Both hold the document's save lock across the change of the disk,
// its tracked-file row, its grant and the window's autosave entry, so that no writer waiting for the
// lock writes under the old name or brings a deleted file back.
#pragma once

#include <cstdint>
#include <string_view>

#include "saving/services.h"

namespace vornalith {

struct ManagedDocument {
    std::string_view document_id;
    std::uint64_t generation = 0;
};

// The file, its row and the window's grant go; a window showing it loses its autosave entry.
Status delete_managed_document(const SavingServices& services, std::string_view window, const ManagedDocument& document);

// Cleans `new_name` and moves the jotta to the first free name for it in its folder (its own name
// when nothing changes); the grant's generation rises and the window's autosave entry follows.
Result<DocumentDescriptor> rename_managed_document(const SavingServices& services, std::string_view window,
                                                   const ManagedDocument& document, std::string_view new_name);

}  // namespace vornalith

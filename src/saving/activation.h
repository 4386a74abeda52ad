// The page opened a document in the editor: the window's autosave entry is bound to it, and the
// page learns the line ending and encoding to keep (what the last read found, else the settings).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "saving/services.h"

namespace vornalith {

Result<std::pair<LineEnding, DocumentEncoding>> activate_document_entry(const SavingServices& services,
                                                                      std::string_view window,
                                                                      std::string_view document_id,
                                                                      std::uint64_t document_generation,
                                                                      std::string language_hint);

}  // namespace vornalith

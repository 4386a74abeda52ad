// Reading an open document for the editor: the window's newest read replaces its older one, the
// grant is checked, the file is read and decoded (in the encoding the user chose, else detected),
// what the read found is remembered on the grant, and the file is tracked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "documents/file_read_cancellations.h"
#include "documents/io/reader.h"
#include "documents/services.h"

namespace vornalith {

struct OpenDocumentRead {
    std::string_view window;
    std::string_view document_id;
    std::uint64_t document_generation = 0;
    std::uint64_t request_id = 0;
    std::optional<std::string> encoding;  // as the page named it
};

// Blocking. Every failure is a `ReadFileError`, whose record is the command's error value.
ReadResult read_open_document(const DocumentServices& services, FileReadCancellations& cancellations,
                              const OpenDocumentRead& read);

}  // namespace vornalith

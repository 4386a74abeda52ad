// Turning the text of an untitled buffer into a new jotta: a file in the notes folder named from
// the content, granted to the window, created without ever overwriting a file, and tracked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/formats.h"
#include "base/result.h"
#include "saving/services.h"

namespace vornalith {

struct CreatedJotta {
    std::filesystem::path path;  // canonical, as the registry confirmed it
    std::string path_text;
    std::string document_id;
    std::uint64_t document_generation = 1;
    std::string detected_language;  // the language the name was made for
};

struct JottaRequest {
    std::string_view window;
    std::string_view content;
    std::string_view language_hint;  // a language identifier; "auto" or "" asks for detection
    LineEnding line_ending = LineEnding::Lf;
    DocumentEncoding encoding = DocumentEncoding::Utf8;
};

inline constexpr std::string_view kDocumentCreatedEvent = "autosave://document-created";

// Creates the jotta under the save lock of its path. Emits `files://recent-updated` (null). Leaves
// the window's autosave entry alone: callers bind it.
Result<CreatedJotta> create_jotta_file(const SavingServices& services, const JottaRequest& request);

// {path, documentId, documentGeneration, detectedLanguage} to the window.
void emit_document_created(EventSink& events, std::string_view window, const CreatedJotta& created);

}  // namespace vornalith

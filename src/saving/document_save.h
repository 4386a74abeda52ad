// The user's explicit saves: the text of a granted document written under its save lock, and the
// first save of an untitled buffer, which makes it a jotta (or rewrites the jotta that autosave
// already made of it). Both bind the window's autosave entry to the saved document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "documents/registry/document_registry.h"
#include "saving/services.h"

namespace vornalith {

// The window's format, overridden by the texts the page gave ("Unsupported ..." when they do not parse).
Result<std::pair<LineEnding, DocumentEncoding>> resolve_save_format(const AutosaveRegistry& autosave,
                                                                   std::string_view window,
                                                                   const std::optional<std::string>& eol,
                                                                   const std::optional<std::string>& encoding);

struct OpenDocumentSave {
    std::string_view document_id;
    std::uint64_t document_generation = 0;
    std::string_view content;
    std::optional<std::string> eol;
    std::optional<std::string> encoding;
    // The user chose to replace a file that another program changed since it was read.
    bool overwrite_external_change = false;
};

// "The file was deleted or moved ..." The page recognises it by this text and asks the user.
inline constexpr const char* kGoneFromDisk =
    "The file was deleted or moved by another program since it was opened or last saved.";

// Refuses with `kChangedOnDisk` to write over a file that another program changed since this
// window read or wrote it, and with `kGoneFromDisk` to bring back a local file that is gone,
// unless `overwrite_external_change`. A jotta that is gone is written again where it was.
Result<DocumentDescriptor> save_open_document(const SavingServices& services, std::string_view window,
                                              const OpenDocumentSave& save);

struct UntitledSave {
    std::string_view content;
    std::string_view language_hint;
    std::optional<std::string> eol;
    std::optional<std::string> encoding;
    // As for an open document, when autosave already made the buffer a jotta.
    bool overwrite_external_change = false;
};

struct SavedUntitledJotta {
    std::string path;
    std::string document_id;
    std::uint64_t document_generation = 0;
    std::string detected_language;
};

Result<SavedUntitledJotta> save_untitled_buffer(const SavingServices& services, std::string_view window,
                                                const UntitledSave& save);

}  // namespace vornalith

// Turning the text of an untitled buffer into a new jotta: a file in the notes folder named from
// the content, granted to the window, created without ever overwriting a file, and tracked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app_handle.h"
#include "documents/formats.h"
#include "documents/registry/document_registry.h"
#include "documents/save_coordinator.h"
#include "storage/app_storage.h"
#include "storage/result.h"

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

// Creates the jotta under the save lock of its path. Emits `files://recent-updated` (null). Leaves
// the window's autosave entry alone: callers bind it.
Result<CreatedJotta> create_jotta_file(AppHandle& app, const AppStorage& storage, DocumentRegistry& documents,
                                       SaveCoordinator& saves, const JottaRequest& request);

}  // namespace vornalith

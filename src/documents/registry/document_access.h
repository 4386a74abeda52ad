// The access checks of documents beyond the grant itself: a jotta must still lie inside the notes
// folder, and a tracked document must still be tracked under the source it was granted as.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/app_paths.h"
#include "base/result.h"
#include "documents/registry/document_registry.h"
#include "storage/app_storage.h"
#include "storage/tracked_files.h"

namespace vornalith {

// A jotta must lie strictly below the notes folder; local documents pass.
Status ensure_managed_in_notes_root(const AppPaths& paths, const AppStorage& storage, const GrantSnapshot& snapshot);

// `authorize_document`, then `ensure_managed_in_notes_root`.
Result<GrantSnapshot> authorize_document_access(const AppPaths& paths, const AppStorage& storage,
                                                DocumentRegistry& registry, std::string_view window,
                                                std::string_view document_id, std::uint64_t generation,
                                                GrantOperation operation);

// Authorizes the document and checks that it is tracked under its grant's source.
Result<GrantSnapshot> resolve_tracked_document(DocumentRegistry& registry, const AppStorage& storage,
                                               const AppPaths& paths, std::string_view window,
                                               std::string_view document_id, std::uint64_t generation,
                                               GrantOperation operation);

// Classifies a row's file again, refuses it when its source changed, and grants it to the window
// (read and write; manage for jottas).
Result<GrantSnapshot> check_tracked_file_authorized(const AppStorage& storage, const AppPaths& paths,
                                                    DocumentRegistry& registry, std::string_view window,
                                                    const TrackedFileRow& row);

}  // namespace vornalith

/*
 * Answers the recent-files list, which sync_notes_tracking produces from the storage, the paths
 * and the document registry. The page's optional limit goes through recent_files_limit first, so
 * an absent one is settled before the sync.
 */
#include "commands/file/handlers.h"
#include "documents/recent_files.h"
#include "documents/registry/document_registry.h"

namespace vornalith::commands::file {

Outcome get_recent_files(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    const auto limit = recent_files_limit(call.opt<std::uint64_t>("limit"));
    auto entries = sync_notes_tracking(*storage, call.app().paths(), *documents, call.window(), limit);
    if (!entries) return Outcome::fail(entries.error());
    return Outcome::json(Json(std::move(entries).value()));
}

}  // namespace vornalith::commands::file

/*
 * Stops tracking a local file, and stores and restores the last active document. The page names a
 * document by id and generation, but the setting holds a path, so storing goes from grant to path
 * and restoring goes from path through the tracked-file row back to a grant. The restored grant
 * belongs to the calling window, which need not be the one that stored the path.
 */
#include "commands/settings/handlers.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "documents/registry/document_registry.h"
#include "storage/settings.h"
#include "storage/tracked_files.h"

namespace vornalith::commands::settings {

Outcome untrack_local_file(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    const std::string document_id = call.arg<std::string>("documentId");
    const std::uint64_t generation = call.arg<std::uint64_t>("documentGeneration");

    auto grant = resolve_tracked_document(*documents, *storage, call.app().paths(), call.window(), document_id,
                                          generation, GrantOperation::Read);
    if (!grant) return Outcome::fail(grant.error());
    // A jotta is refused before anything changes, so its row and its grant both stay.
    if (grant->source == DocumentSource::Jottas) {
        return Outcome::fail("Cannot untrack a Vornalith jotta file. Use Delete instead.");
    }
    // The row is deleted first: if that fails, the window still holds its grant and the page can
    // try again with the same id. The grant is revoked and the change announced only after the row
    // is gone.
    if (auto error = delete_tracked_file_row(*storage, grant->path)) return Outcome::fail(*error);
    documents->revoke_document_grant(call.window(), document_id);
    emit_recent_changed(call.app());
    return Outcome::null();
}

Outcome set_last_active_document(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    const auto document_id = call.opt<std::string>("documentId");
    const auto generation = call.opt<std::uint64_t>("documentGeneration");

    // Giving neither value clears the setting. Giving just one, such as an id without its
    // generation, gets past this test and is refused by the next, with storage unchanged.
    if (!document_id && !generation) {
        return Outcome::from_error_text(write_setting(*storage, setting_keys::kLastActiveFile, std::nullopt));
    }
    if (!document_id || !generation) return Outcome::fail("Document ID and generation must be provided together.");
    // The path to store comes from the grant, not from the page, and a refused document leaves the
    // previous setting in place.
    auto grant = authorize_document_access(call.app().paths(), *storage, *documents, call.window(), *document_id,
                                           *generation, GrantOperation::Read);
    if (!grant) return Outcome::fail(grant.error());
    return Outcome::from_error_text(
        write_setting(*storage, setting_keys::kLastActiveFile, lossy_path_text(grant->path)));
}

Outcome get_last_active_document(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");

    auto stored = get_setting(*storage, setting_keys::kLastActiveFile);
    if (!stored) return Outcome::fail(stored.error());
    // Nothing stored is a normal state and answers null, as does a stored path that no longer has
    // a tracked-file row. Failing storage or a refused authorization is an error instead.
    if (!*stored) return Outcome::null();
    auto row = read_tracked_file(*storage, std::filesystem::path(**stored));
    if (!row) return Outcome::fail(row.error());
    if (!*row) return Outcome::null();
    auto granted = check_tracked_file_authorized(*storage, call.app().paths(), *documents, call.window(), **row);
    if (!granted) return Outcome::fail(granted.error());
    // The id and generation from the check above are turned into a read grant, and the description
    // sent to the page is made from that grant, not from the stored row.
    auto grant = documents->authorize_document(call.window(), granted->document_id, granted->generation,
                                               GrantOperation::Read);
    if (!grant) return Outcome::fail(grant.error());
    return Outcome::json(describe_document(*grant).to_json());
}

}  // namespace vornalith::commands::settings

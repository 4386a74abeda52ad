#include <filesystem>

#include "autosave/autosave_registry.h"
#include "base/path_rules.h"
#include "commands/file/handlers.h"
#include "documents/io/file_names.h"
#include "documents/io/file_operations.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "documents/registry/document_registry.h"
#include "documents/save_coordinator.h"
#include "storage/tracked_files.h"
#include "storage/tracked_rename.h"

namespace vornalith::commands::file {

namespace {

struct DocumentArgs {
    std::string id;
    std::uint64_t generation;

    static DocumentArgs from(CommandCall& call) {
        return {call.arg<std::string>("documentId"), call.arg<std::uint64_t>("documentGeneration")};
    }
};

// A jotta whose name begins with a dot would be hidden from the notes folder and dropped from the
// library by the next synchronisation.
constexpr const char* kHiddenName = "A jotta's file name cannot begin with a dot.";

// The window's grant to manage the document. Given `expected_path` (checked again once the save lock
// is held), the document must still be there.
Result<GrantSnapshot> resolve_managed(CommandCall& call, const AppStorage& storage, DocumentRegistry& documents,
                                      const DocumentArgs& args, const std::filesystem::path* expected_path = nullptr) {
    auto grant = resolve_tracked_document(documents, storage, call.app().paths(), call.window(), args.id,
                                          args.generation, GrantOperation::Manage);
    if (grant && expected_path && !paths_equal(grant->path, *expected_path)) {
        return Failure{expired_authorization_error()};
    }
    return grant;
}

}  // namespace

Outcome delete_file(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    const auto args = DocumentArgs::from(call);
    auto grant = resolve_managed(call, *storage, *documents, args);
    if (!grant) return Outcome::fail(grant.error());

    // Under the document's save lock, so that no writer that waits for it can bring the file back.
    const SaveLockHandle lock = call.state<SaveCoordinator>("saveCoordinator")->save_lock_for_path(grant->path);
    {
        const SaveGuard guard(*lock);
        auto again = resolve_managed(call, *storage, *documents, args, &grant->path);
        if (!again) return Outcome::fail(again.error());
        if (auto error = delete_document_file(grant->path)) return Outcome::fail(*error);
        (void)delete_tracked_file_row(*storage, grant->path);  // the next synchronisation drops it otherwise
        documents->revoke_document_grant(call.window(), args.id);
        call.state<AutosaveRegistry>("autosave")->unbind_document(call.window(), args.id);
    }
    emit_recent_changed(call.app());
    return Outcome::null();
}

Outcome reveal_document(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    const auto args = DocumentArgs::from(call);
    auto grant = authorize_document_access(call.app().paths(), *storage, *documents, call.window(), args.id,
                                           args.generation, GrantOperation::Read);
    if (!grant) return Outcome::fail(grant.error());
    std::error_code error;
    const auto canonical = std::filesystem::canonical(grant->path, error);
    if (error) return Outcome::fail("Failed to reveal document: " + error.message());
    if (auto failed = call.app().reveal_path(canonical)) return Outcome::fail("Failed to reveal document: " + *failed);
    return Outcome::null();
}

Outcome rename_file(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    auto autosave = call.state<AutosaveRegistry>("autosave");
    auto coordinator = call.state<SaveCoordinator>("saveCoordinator");
    const auto args = DocumentArgs::from(call);
    const auto new_name = call.arg<std::string>("newName");
    auto grant = resolve_managed(call, *storage, *documents, args);
    if (!grant) return Outcome::fail(grant.error());
    auto cleaned = sanitize_file_name(new_name);
    if (!cleaned) return Outcome::fail(cleaned.error());
    if (auto invalid = validate_file_name(*cleaned)) return Outcome::fail(*invalid);
    if (cleaned->starts_with('.')) return Outcome::fail(kHiddenName);
    const std::filesystem::path old_path = grant->path;
    if (!old_path.has_parent_path()) return Outcome::fail("File has no parent directory.");

    // The old path's save lock is held across the move and the rebinding: a writer waiting for it
    // then finds the raised generation and writes under neither name.
    const SaveLockHandle lock = coordinator->save_lock_for_path(old_path);
    GrantSnapshot renamed;
    {
        const SaveGuard guard(*lock);
        auto again = resolve_managed(call, *storage, *documents, args, &old_path);
        if (!again) return Outcome::fail(again.error());
        auto target = unique_file_path(old_path.parent_path(), *cleaned, old_path);
        if (!target) return Outcome::fail(target.error());
        if (paths_equal(*target, old_path)) return Outcome::json(describe_document(*again).to_json());

        if (auto error = rename_via_hard_link(old_path, *target)) return Outcome::fail(*error);
        if (auto error = move_tracked_file_row(*storage, old_path, *target)) return Outcome::fail(*error);
        auto rebound = documents->rebind_grant_after_rename(call.window(), args.id, args.generation, *target);
        if (!rebound) return Outcome::fail(rebound.error());
        renamed = *rebound;
        autosave->rebind_autosave_after_rename(call.window(), args.id, renamed.path, renamed.generation);
    }
    emit_recent_changed(call.app());
    return Outcome::json(describe_document(renamed).to_json());
}

}  // namespace vornalith::commands::file

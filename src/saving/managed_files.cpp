#include "saving/managed_files.h"

#include <filesystem>

#include "base/path_rules.h"
#include "documents/io/file_names.h"
#include "documents/io/file_operations.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "storage/tracked_rename.h"

namespace vornalith {

namespace {

// A jotta whose name begins with a dot would be hidden from the notes folder and dropped from the
// library by the next synchronisation.
constexpr const char* kHiddenName = "A jotta's file name cannot begin with a dot.";

// The window's grant to manage the document. Given `expected_path` (checked again once the save lock
// is held), the document must still be there.
Result<GrantSnapshot> resolve_managed(const SavingServices& s, std::string_view window, const ManagedDocument& document,
                                      const std::filesystem::path* expected_path = nullptr) {
    auto grant = resolve_tracked_document(s.documents, s.storage, s.paths, window, document.document_id,
                                          document.generation, GrantOperation::Manage);
    if (grant && expected_path && !paths_equal(grant->path, *expected_path)) {
        return Failure{expired_authorization_error()};
    }
    return grant;
}

}  // namespace

Status delete_managed_document(const SavingServices& s, std::string_view window, const ManagedDocument& document) {
    auto grant = resolve_managed(s, window, document);
    if (!grant) return grant.error();
    // Under the document's save lock, so that no writer that waits for it can bring the file back.
    const SaveLockHandle lock = s.saves.save_lock_for_path(grant->path);
    {
        const SaveGuard guard(*lock);
        auto again = resolve_managed(s, window, document, &grant->path);
        if (!again) return again.error();
        if (auto error = delete_document_file(grant->path)) return error;
        (void)delete_tracked_file_row(s.storage, grant->path);  // the next synchronisation drops it otherwise
        s.documents.revoke_document_grant(window, document.document_id);
        s.autosave.unbind_document(window, document.document_id);
    }
    emit_recent_changed(s.events);
    return std::nullopt;
}

Result<DocumentDescriptor> rename_managed_document(const SavingServices& s, std::string_view window,
                                                   const ManagedDocument& document, std::string_view new_name) {
    auto grant = resolve_managed(s, window, document);
    if (!grant) return grant.failure();
    auto cleaned = sanitize_file_name(new_name);
    if (!cleaned) return cleaned.failure();
    if (auto invalid = validate_file_name(*cleaned)) return Failure{*invalid};
    if (cleaned->starts_with('.')) return Failure{kHiddenName};
    const std::filesystem::path old_path = grant->path;
    if (!old_path.has_parent_path()) return Failure{"File has no parent directory."};

    // The old path's save lock is held across the move and the rebinding: a writer waiting for it
    // then finds the raised generation and writes under neither name.
    const SaveLockHandle lock = s.saves.save_lock_for_path(old_path);
    GrantSnapshot renamed;
    {
        const SaveGuard guard(*lock);
        auto again = resolve_managed(s, window, document, &old_path);
        if (!again) return again.failure();
        auto target = unique_file_path(old_path.parent_path(), *cleaned, old_path);
        if (!target) return target.failure();
        if (paths_equal(*target, old_path)) return describe_document(*again);

        if (auto error = rename_via_hard_link(old_path, *target)) return Failure{*error};
        // File, row and grant move together: a step that fails puts the earlier ones back, so the
        // file never sits under a name that its row and grant do not know.
        if (auto error = move_tracked_file_row(s.storage, old_path, *target)) {
            (void)rename_via_hard_link(*target, old_path);
            return Failure{*error};
        }
        auto rebound = s.documents.rebind_grant_after_rename(window, document.document_id, document.generation, *target);
        if (!rebound) {
            (void)move_tracked_file_row(s.storage, *target, old_path);
            (void)rename_via_hard_link(*target, old_path);
            return rebound.failure();
        }
        renamed = *rebound;
        s.autosave.rebind_autosave_after_rename(window, document.document_id, renamed.path, renamed.generation);
    }
    emit_recent_changed(s.events);
    return describe_document(renamed);
}

}  // namespace vornalith

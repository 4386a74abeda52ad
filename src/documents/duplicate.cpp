/*
 * Runs as one chain: the source is resolved under a read grant, a free target is chosen, and the
 * window is granted that target before any bytes are copied. The copy is then tracked, its grant
 * confirmed, and the recent list change emitted last. The first failing step returns its failure
 * and the later ones do not run.
 */
#include "documents/duplicate.h"

#include <filesystem>

#include "documents/io/file_names.h"
#include "documents/io/file_operations.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "storage/notes_root.h"

namespace vornalith {

Result<DocumentDescriptor> duplicate_document(const DocumentServices& s, std::string_view window,
                                              std::string_view document_id, std::uint64_t generation,
                                              DuplicateDestination destination) {
    auto grant = resolve_tracked_document(s.documents, s.storage, s.paths, window, document_id, generation,
                                          GrantOperation::Read);
    if (!grant) return grant.failure();
    std::filesystem::path folder;
    // A copy beside the original keeps this value; it sets both the new grant's permissions and
    // the source recorded for tracking.
    DocumentSource source = grant->source;
    if (destination == DuplicateDestination::NotesFolder) {
        if (grant->source != DocumentSource::Local) return Failure{"Only local files can be duplicated into jottas."};
        source = DocumentSource::Jottas;
    } else {
        if (!grant->path.has_parent_path()) return Failure{"File has no parent directory."};
        folder = grant->path.parent_path();
    }
    const std::string name = lossy_file_name(grant->path);
    if (name.empty()) return Failure{"File has no name."};
    // Tested a second time so that a request refused for its source or name never reaches the
    // notes root.
    if (destination == DuplicateDestination::NotesFolder) {
        auto root = ensure_notes_root(s.storage, s.paths, true);
        if (!root) return root.failure();
        folder = *root;
    }

    const auto target = unique_duplicate_path(folder, duplicate_file_name(name));
    auto copy_grant = s.documents.grant_new_document_path(window, target, source, DocumentPermissions::for_source(source));
    if (!copy_grant) return copy_grant.failure();
    // The copy can fail by a returned message or by an exception, and callers get a Failure for
    // both.
    try {
        if (auto error = copy_document_file(grant->path, copy_grant->path)) return Failure{*error};
    } catch (const std::exception& error) {
        return Failure{std::string("Duplicate task failed: ") + error.what()};
    }
    if (auto error = upsert_tracked_file(s.storage, copy_grant->path, source)) return Failure{*error};
    auto confirmed = s.documents.confirm_document_created(window, copy_grant->document_id, copy_grant->generation);
    if (!confirmed) return confirmed.failure();
    emit_recent_changed(s.events);
    return describe_document(*confirmed);
}

}  // namespace vornalith

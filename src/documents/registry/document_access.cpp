/*
 * Layers storage and folder checks on top of the registry's grants. Existing documents go through
 * the registry first, then the notes-root check, and for tracked documents the comparison with the
 * stored row. Rows from the recent list go the other way: they are classified first and receive a
 * grant only if they still match.
 */
#include "documents/registry/document_access.h"

#include "base/path_rules.h"
#include "storage/notes_root.h"

namespace vornalith {

// An empty status means the document passed; otherwise it holds the error text.
Status ensure_managed_in_notes_root(const AppPaths& paths, const AppStorage& storage, const GrantSnapshot& snapshot) {
    if (snapshot.source == DocumentSource::Local) return std::nullopt;
    auto root = ensure_notes_root(storage, paths, false);
    if (!root) return root.error();
    auto inside = is_inside_root(snapshot.path, *root);
    if (!inside) return inside.error();
    // The root itself counts as outside: with root /n, the path /n/a.md passes and /n is refused.
    if (!*inside || paths_equal(snapshot.path, *root)) return "Managed document escaped the authorized notes root.";
    return std::nullopt;
}

Result<GrantSnapshot> authorize_document_access(const AppPaths& paths, const AppStorage& storage,
                                                DocumentRegistry& registry, std::string_view window,
                                                std::string_view document_id, std::uint64_t generation,
                                                GrantOperation operation) {
    auto snapshot = registry.authorize_document(window, document_id, generation, operation);
    if (!snapshot) return snapshot;
    // Runs on the snapshot's path, which the registry has just checked against the disk.
    if (auto error = ensure_managed_in_notes_root(paths, storage, *snapshot)) return Failure{*error};
    return snapshot;
}

Result<GrantSnapshot> resolve_tracked_document(DocumentRegistry& registry, const AppStorage& storage,
                                               const AppPaths& paths, std::string_view window,
                                               std::string_view document_id, std::uint64_t generation,
                                               GrantOperation operation) {
    auto snapshot = authorize_document_access(paths, storage, registry, window, document_id, generation, operation);
    if (!snapshot) return snapshot;
    auto row = read_tracked_file(storage, snapshot->path);
    // Two levels of absence: a failed result means the lookup broke, while an empty optional means
    // that no row exists for the path.
    if (!row) return row.failure();
    if (!*row) return Failure{"Document is not tracked by Vornalith."};
    auto source = parse_tracked_source((*row)->source);
    if (!source) return source.failure();
    // The grant keeps the source it was given, so a row that has since changed source is caught
    // here.
    if (*source != snapshot->source) return Failure{"Tracked document source does not match its grant."};
    return snapshot;
}

Result<GrantSnapshot> check_tracked_file_authorized(const AppStorage& storage, const AppPaths& paths,
                                                    DocumentRegistry& registry, std::string_view window,
                                                    const TrackedFileRow& row) {
    auto source = parse_tracked_source(row.source);
    if (!source) return source.failure();
    auto classified = classify_document_path(storage, paths, row.disk_path());
    if (!classified) return classified.failure();
    if (classified->second != *source) return Failure{"Tracked file no longer matches its authorized source."};
    // Grants the path returned by the classification rather than the one stored in the row, with
    // permissions derived from the source that both agree on.
    return registry.authorize_document_path(window, classified->first, *source, DocumentPermissions::for_source(*source));
}

}  // namespace vornalith

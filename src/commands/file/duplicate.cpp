#include <filesystem>

#include "base/path_rules.h"
#include "commands/file/handlers.h"
#include "documents/io/file_names.h"
#include "documents/io/file_operations.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "documents/registry/document_registry.h"
#include "storage/notes_root.h"
#include "storage/tracked_files.h"

namespace vornalith::commands::file {

namespace {

enum class Destination { BesideDocument, NotesFolder };

Outcome duplicate(CommandCall& call, Destination destination) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    const auto document_id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    const AppPaths& paths = call.app().paths();

    auto grant = resolve_tracked_document(*documents, *storage, paths, call.window(), document_id, generation,
                                          GrantOperation::Read);
    if (!grant) return Outcome::fail(grant.error());
    std::filesystem::path folder;
    DocumentSource source = grant->source;
    if (destination == Destination::NotesFolder) {
        if (grant->source != DocumentSource::Local) return Outcome::fail("Only local files can be duplicated into jottas.");
        source = DocumentSource::Jottas;
    } else {
        if (!grant->path.has_parent_path()) return Outcome::fail("File has no parent directory.");
        folder = grant->path.parent_path();
    }
    const std::string name = lossy_file_name(grant->path);
    if (name.empty()) return Outcome::fail("File has no name.");
    if (destination == Destination::NotesFolder) {
        auto root = ensure_notes_root(*storage, paths, true);
        if (!root) return Outcome::fail(root.error());
        folder = *root;
    }

    const auto target = unique_duplicate_path(folder, duplicate_file_name(name));
    auto copy_grant =
        documents->grant_new_document_path(call.window(), target, source, DocumentPermissions::for_source(source));
    if (!copy_grant) return Outcome::fail(copy_grant.error());
    try {
        if (auto error = copy_document_file(grant->path, copy_grant->path)) return Outcome::fail(*error);
    } catch (const std::exception& error) {
        return Outcome::fail(std::string("Duplicate task failed: ") + error.what());
    }
    if (auto error = upsert_tracked_file(*storage, copy_grant->path, source)) return Outcome::fail(*error);
    auto confirmed = documents->confirm_document_created(call.window(), copy_grant->document_id, copy_grant->generation);
    if (!confirmed) return Outcome::fail(confirmed.error());
    emit_recent_changed(call.app());
    return Outcome::json(describe_document(*confirmed).to_json());
}

}  // namespace

Outcome duplicate_file(CommandCall& call) { return duplicate(call, Destination::BesideDocument); }

Outcome duplicate_local_file_as_jotta(CommandCall& call) { return duplicate(call, Destination::NotesFolder); }

}  // namespace vornalith::commands::file

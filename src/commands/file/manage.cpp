/*
 * Deletes, renames and reveals a document named by its id and generation. Delete and rename pass
 * the pair on as a ManagedDocument, while reveal authorizes the access itself, then resolves the
 * path and hands it to the application.
 */
#include <filesystem>

#include "commands/autosave/services.h"
#include "commands/document_services.h"
#include "commands/file/handlers.h"
#include "documents/registry/document_access.h"
#include "saving/managed_files.h"

namespace vornalith::commands::file {

namespace {

struct DocumentArgs {
    std::string id;
    std::uint64_t generation;

    static DocumentArgs from(CommandCall& call) {
        return {call.arg<std::string>("documentId"), call.arg<std::uint64_t>("documentGeneration")};
    }
    ManagedDocument managed() const { return {id, generation}; }
};

}  // namespace

Outcome delete_file(CommandCall& call) {
    const CallServices services(call, "autosave");
    const auto args = DocumentArgs::from(call);
    return Outcome::from_error_text(delete_managed_document(services.get(), call.window(), args.managed()));
}

Outcome reveal_document(CommandCall& call) {
    const CallDocuments services(call);
    const auto args = DocumentArgs::from(call);
    const DocumentServices& s = services.get();
    // The path comes from the grant and not from the page, so this check must precede the
    // file-system call. Read access is enough to reveal.
    auto grant = authorize_document_access(s.paths, s.storage, s.documents, call.window(), args.id, args.generation,
                                           GrantOperation::Read);
    if (!grant) return Outcome::fail(grant.error());
    std::error_code error;
    // canonical needs an existing path and resolves symbolic links; the error_code form turns a
    // vanished file into a failed outcome instead of an exception.
    const auto canonical = std::filesystem::canonical(grant->path, error);
    if (error) return Outcome::fail("Failed to reveal document: " + error.message());
    // A returned value here means failure and holds its text.
    if (auto failed = call.app().reveal_path(canonical)) return Outcome::fail("Failed to reveal document: " + *failed);
    return Outcome::null();
}

Outcome rename_file(CommandCall& call) {
    const CallServices services(call, "autosave");
    const auto args = DocumentArgs::from(call);
    const auto new_name = call.arg<std::string>("newName");
    auto renamed = rename_managed_document(services.get(), call.window(), args.managed(), new_name);
    if (!renamed) return Outcome::fail(renamed.error());
    return Outcome::json(renamed->to_json());
}

}  // namespace vornalith::commands::file

/*
 * Copies a document either beside itself or into the notes folder. Both commands run through one
 * helper and differ only in the destination they pass.
 */
#include "commands/document_services.h"
#include "commands/file/handlers.h"
#include "documents/duplicate.h"

namespace vornalith::commands::file {

namespace {

Outcome duplicate(CommandCall& call, DuplicateDestination destination) {
    // Declared first so the storage and registry behind services.get() stay alive until the copy
    // is done.
    const CallDocuments services(call);
    const auto document_id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    auto copy = duplicate_document(services.get(), call.window(), document_id, generation, destination);
    if (!copy) return Outcome::fail(copy.error());
    return Outcome::json(copy->to_json());
}

}  // namespace

Outcome duplicate_file(CommandCall& call) { return duplicate(call, DuplicateDestination::BesideDocument); }

Outcome duplicate_local_file_as_jotta(CommandCall& call) { return duplicate(call, DuplicateDestination::NotesFolder); }

}  // namespace vornalith::commands::file

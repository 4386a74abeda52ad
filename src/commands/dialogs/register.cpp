// The open, Save As and notes-folder dialogs. A chosen path reaches the page only as a grant of the
// calling window, described as a document descriptor.
#include "app/catalogue.h"
#include "commands/document_services.h"
#include "commands/families.h"
#include "documents/chosen_paths.h"
#include "storage/notes_root.h"

namespace vornalith::commands {

namespace {

Outcome describe(const Result<GrantSnapshot>& grant) {
    if (!grant) return Outcome::fail(grant.error());
    return Outcome::json(describe_document(*grant).to_json());
}

Outcome pick_document(CommandCall& call) {
    const CallDocuments services(call);
    auto chosen = call.app().dialogs().pick_file(call.window(), {});
    if (!chosen) return Outcome::null();
    return describe(grant_chosen_document(services.get(), call.window(), *chosen));
}

// Every check of where Save As starts runs before the dialog is shown.
Outcome pick_save_document(CommandCall& call) {
    const CallDocuments services(call);
    auto start = save_as_start(services.get(), call.window(), call.opt<std::string>("currentDocumentId"),
                               call.opt<std::uint64_t>("currentDocumentGeneration"),
                               call.opt<std::string>("suggestedName"));
    if (!start) return Outcome::fail(start.error());
    SaveDialogOptions options{"Save As", start->folder, start->file_name, {}};
    auto chosen = call.app().dialogs().pick_save_file(call.window(), options);
    if (!chosen) return Outcome::null();
    return describe(grant_chosen_save_path(services.get(), call.window(), *chosen));
}

Outcome pick_notes_root(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    OpenDialogOptions options;
    options.title = "Choose Vornalith notes folder";
    auto chosen = call.app().dialogs().pick_folder(call.window(), options);
    if (!chosen) return Outcome::null();
    auto stored = choose_notes_root(*storage, call.app().paths(), *chosen);
    if (!stored) return Outcome::fail(stored.error());
    return Outcome::json(*stored);
}

}  // namespace

void register_dialog_commands(CommandTable& table) {
    table.set(CommandId::pick_document, &pick_document);
    table.set(CommandId::pick_save_document, &pick_save_document);
    table.set(CommandId::pick_notes_root, &pick_notes_root);
}

}  // namespace vornalith::commands

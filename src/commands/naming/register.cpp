// suggest_jotta_name and suggest_name_for_file: file names drawn from content for the rename and
// "Save As" dialogs.
#include "app/catalogue.h"
#include "commands/families.h"
#include "commands/naming/name_sample.h"
#include "langnaming/langnaming.h"

namespace vornalith::commands {

namespace {

Outcome suggest_jotta_name(CommandCall& call) {
    const auto content = call.arg<std::string>("content");
    const auto hint = call.arg<std::string>("languageHint");
    auto suggestion = langnaming::suggest_file_name(content, hint);
    return Outcome::json({{"filename", std::move(suggestion.file_name)},
                          {"detectedLanguage", std::move(suggestion.language)}});
}

// Names an open document from the beginning of its file; the language is always detected.
Outcome suggest_name_for_file(CommandCall& call) {
    const auto document_id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    auto sample = read_name_sample(call.app().paths(), *storage, *documents, call.window(), document_id, generation);
    if (!sample) return Outcome::fail(sample.error());
    return Outcome::json(langnaming::suggest_file_name(*sample, "auto").file_name);
}

}  // namespace

void register_naming_commands(CommandTable& table) {
    table.set(CommandId::suggest_jotta_name, &suggest_jotta_name);
    table.set(CommandId::suggest_name_for_file, &suggest_name_for_file);
}

}  // namespace vornalith::commands

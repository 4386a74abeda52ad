// suggest_jotta_name and suggest_name_for_file: file names drawn from content for the rename and
// "Save As" dialogs.
#include "app/catalogue.h"
#include "commands/families.h"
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

}  // namespace

void register_naming_commands(CommandTable& table) { table.set("suggest_jotta_name", &suggest_jotta_name); }

}  // namespace vornalith::commands

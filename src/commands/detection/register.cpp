// detect_language and detect_by_filename: language identifiers for the page's editor mode.
#include "app/catalogue.h"
#include "commands/families.h"
#include "langdetect/langdetect.h"

namespace vornalith::commands {

namespace {

// A found identifier as a JSON string, nothing as null.
Outcome serialize_language_result(const std::optional<std::string>& language) {
    return language ? Outcome::json(*language) : Outcome::null();
}

Outcome detect_language(CommandCall& call) {
    const auto content = call.arg<std::string>("content");
    const auto file_name = call.opt<std::string>("filename");
    return serialize_language_result(langdetect::detect_text_language(content, file_name));
}

Outcome detect_by_filename(CommandCall& call) {
    return serialize_language_result(langdetect::language_from_file_name(call.arg<std::string>("filename")));
}

}  // namespace

void register_detection_commands(CommandTable& table) {
    table.set(CommandId::detect_language, &detect_language);
    table.set(CommandId::detect_by_filename, &detect_by_filename);
}

}  // namespace vornalith::commands

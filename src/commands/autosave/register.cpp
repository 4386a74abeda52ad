// Saving and autosave: the explicit saves, the page's reports to the window's autosave entry, the
// content it submits, and the flushes before switching documents and before closing.
#include "app/catalogue.h"
#include "commands/autosave/services.h"
#include "commands/families.h"
#include "saving/activation.h"
#include "saving/document_save.h"
#include "saving/submission.h"
#include "saving/table_save.h"

namespace vornalith::commands {

namespace {

// Lets a handler parse an argument inside an expression: a failure leaves the handler as a
// `CommandError` carrying the sentence as JSON, and a success is moved out of the result.
template <class T>
T parsed_or_throw(Result<T> result) {
    if (!result) throw CommandError{Json(result.error())};
    return std::move(*result);
}

// Both formats are parsed before the registry is touched, so an unknown line ending or encoding
// leaves the window's autosave entry as it was.
Outcome autosave_activate_untitled(CommandCall& call) {
    auto registry = call.state<AutosaveRegistry>("registry");
    std::string hint = call.arg<std::string>("languageHint");
    const std::string eol_text = call.arg<std::string>("eol");
    const std::string encoding_text = call.arg<std::string>("encoding");
    const LineEnding eol = parsed_or_throw(parse_line_ending(eol_text));
    const DocumentEncoding encoding = parsed_or_throw(parse_document_encoding(encoding_text));
    registry->activate_untitled(call.window(), std::move(hint), eol, encoding);
    return Outcome::null();
}

Outcome autosave_activate_document(CommandCall& call) {
    // The key only names the autosave registry in error texts. The two explicit saves below say
    // "autosave", the other commands here say "registry"; the object fetched is the same type.
    CallServices services(call, "registry");
    const std::string id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    std::string hint = call.arg<std::string>("languageHint");
    // Unlike the untitled case, the page sends no line ending or encoding: both come back from the
    // activation, line ending first, and are answered by name so the page can take them over.
    auto format = activate_document_entry(services.get(), call.window(), id, generation, std::move(hint));
    if (!format) return Outcome::fail(format.error());
    return Outcome::json(Json{{"eol", line_ending_name(format->first)},
                              {"encoding", document_encoding_name(format->second)}});
}

Outcome autosave_notify_changed(CommandCall& call) {
    auto registry = call.state<AutosaveRegistry>("registry");
    // The generation is handed on without being compared here; judging whether it is stale is left
    // to the registry.
    registry->note_content_changed(call.window(), call.arg<std::uint64_t>("generation"));
    return Outcome::null();
}

Outcome autosave_set_eol(CommandCall& call) {
    auto registry = call.state<AutosaveRegistry>("registry");
    const std::string eol_text = call.arg<std::string>("eol");
    const auto generation = call.arg<std::uint64_t>("generation");
    // Arguments are evaluated before the call is made, so an unknown line ending throws before the
    // registry is changed.
    registry->set_line_ending(call.window(), parsed_or_throw(parse_line_ending(eol_text)), generation);
    return Outcome::null();
}

Outcome autosave_set_csv_mode(CommandCall& call) {
    auto registry = call.state<AutosaveRegistry>("registry");
    registry->set_csv_mode(call.window(), call.arg<bool>("active"));
    return Outcome::null();
}

Outcome autosave_set_language_hint(CommandCall& call) {
    auto registry = call.state<AutosaveRegistry>("registry");
    // The hint is passed on as free text; no list of known languages is checked here.
    registry->set_language_hint(call.window(), call.arg<std::string>("languageHint"));
    return Outcome::null();
}

// Saves a document that is already open. The page names it by id and generation, and both go to
// the save together with the full content.
Outcome write_file_content(CommandCall& call) {
    CallServices services(call, "autosave");
    const std::string id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    const std::string content = call.arg<std::string>("content");
    // An absent line ending or encoding is passed on as absent, not replaced by a default here.
    // Overwriting has to be asked for: a missing flag means false.
    OpenDocumentSave save{id, generation, content, call.opt<std::string>("eol"), call.opt<std::string>("encoding"),
                          call.opt<bool>("overwrite").value_or(false)};
    auto saved = save_open_document(services.get(), call.window(), save);
    if (!saved) return Outcome::fail(saved.error());
    return Outcome::json(Json(saved->to_json()));
}

// Saves a buffer that has no document yet, so the page sends a language hint instead of an id and
// generation. The answer carries the path, id and generation of the saved document, which the page
// needs to name it in later calls such as `write_file_content`.
Outcome save_untitled_jotta(CommandCall& call) {
    CallServices services(call, "autosave");
    const std::string content = call.arg<std::string>("content");
    const std::string hint = call.arg<std::string>("languageHint");
    UntitledSave save{content, hint, call.opt<std::string>("eol"), call.opt<std::string>("encoding"),
                      call.opt<bool>("overwrite").value_or(false)};
    auto saved = save_untitled_buffer(services.get(), call.window(), save);
    if (!saved) return Outcome::fail(saved.error());
    return Outcome::json(Json{{"path", saved->path},
                              {"documentId", saved->document_id},
                              {"documentGeneration", saved->document_generation},
                              {"source", "jottas"},
                              {"detectedLanguage", saved->detected_language}});
}

// The page hands in content together with a request id and a generation. Both numbers travel on
// unchanged, so the submission code can tell which request is answered and which state of the text
// it holds.
Outcome autosave_submit_content(CommandCall& call) {
    CallServices services(call, "registry");
    const auto request_id = call.arg<std::uint64_t>("requestId");
    const auto generation = call.arg<std::uint64_t>("generation");
    const std::string content = call.arg<std::string>("content");
    return Outcome::from_error_text(
        submit_autosave_content(services.get(), call.window(), request_id, generation, content));
}

Outcome autosave_flush_before_switch(CommandCall& call) {
    CallServices services(call, "registry");
    const std::string content = call.arg<std::string>("content");
    const auto generation = call.arg<std::uint64_t>("generation");
    // Without the flag the content is flushed as usual. Even when discarding, the page must send
    // content and generation, as both are read as required arguments.
    const bool discard = call.opt<bool>("discard").value_or(false);
    return Outcome::from_error_text(flush_before_switch(services.get(), call.window(), content, generation, discard));
}

// The close flush, then the entry is removed and the window destroyed.
Outcome prepare_close(CommandCall& call) {
    CallServices services(call, "registry");
    // `services` shares ownership of the registry until the handler returns, so this reference
    // stays valid even after the window is destroyed.
    AutosaveRegistry& autosave = services.get().autosave;
    // A failed flush returns before anything is torn down: the window and its autosave entry both
    // remain, and the close can be asked for again.
    if (auto error = close_flush_window(services.get(), call.window())) return Outcome::fail(*error);
    // The order matters: the entry goes only after the flush succeeded, and the window last, so no
    // entry is left behind for a destroyed window.
    autosave.remove_autosave_entry(call.window());
    call.app().destroy_window(call.window());
    return Outcome::null();
}

}  // namespace

// Ties each command id to the handler of the same name. The handlers keep nothing between calls
// and draw their state from the call, so plain function pointers are enough.
void register_autosave_commands(CommandTable& table) {
    table.set(CommandId::write_file_content, &write_file_content);
    table.set(CommandId::save_untitled_jotta, &save_untitled_jotta);
    table.set(CommandId::prepare_close, &prepare_close);
    table.set(CommandId::autosave_activate_untitled, &autosave_activate_untitled);
    table.set(CommandId::autosave_activate_document, &autosave_activate_document);
    table.set(CommandId::autosave_notify_changed, &autosave_notify_changed);
    table.set(CommandId::autosave_set_csv_mode, &autosave_set_csv_mode);
    table.set(CommandId::autosave_set_eol, &autosave_set_eol);
    table.set(CommandId::autosave_set_language_hint, &autosave_set_language_hint);
    table.set(CommandId::autosave_submit_content, &autosave_submit_content);
    table.set(CommandId::autosave_flush_before_switch, &autosave_flush_before_switch);
}

}  // namespace vornalith::commands

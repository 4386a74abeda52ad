// editor_find_scan, editor_find_selection and cancel_editor_find: the find scan of the editor's
// text and the current match of later selections, per window.
#include "app/catalogue.h"
#include "commands/families.h"
#include "search/find_run.h"
#include "search/search_state.h"

namespace vornalith::commands {

namespace {

Outcome editor_find_scan(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    const auto text = call.arg<std::string>("text");
    const auto search = call.arg<std::string>("search");
    search::FindScanRequest request;
    request.text = text;
    request.search = search;
    request.case_sensitive = call.arg<bool>("caseSensitive");
    request.whole_word = call.arg<bool>("wholeWord");
    request.use_regex = call.arg<bool>("useRegex");
    request.selection_from = call.arg<std::uint64_t>("selectionFrom");
    request.selection_to = call.arg<std::uint64_t>("selectionTo");
    auto answer = run_editor_find_scan(*state, call.window(), request, call.arg<std::uint64_t>("requestId"));
    return answer ? Outcome::json(std::move(*answer)) : Outcome::fail(answer.error());
}

Outcome editor_find_selection(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    const auto request_id = call.arg<std::uint64_t>("requestId");
    const auto answer = state->selection(call.window(), call.arg<std::uint64_t>("selectionFrom"),
                                         call.arg<std::uint64_t>("selectionTo"));
    return Outcome::json(find_answer_json(request_id, answer));
}

Outcome cancel_editor_find(CommandCall& call) {
    call.state<EditorFindState>("state")->cancel(call.window());
    return Outcome::null();
}

}  // namespace

void register_findstats_commands(CommandTable& table) {
    table.set(CommandId::editor_find_scan, &editor_find_scan);
    table.set(CommandId::editor_find_selection, &editor_find_selection);
    table.set(CommandId::cancel_editor_find, &cancel_editor_find);
}

}  // namespace vornalith::commands

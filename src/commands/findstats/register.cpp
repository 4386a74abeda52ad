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
    FindScanArgs args;
    args.text = call.arg<std::string>("text");
    args.search = call.arg<std::string>("search");
    args.case_sensitive = call.arg<bool>("caseSensitive");
    args.whole_word = call.arg<bool>("wholeWord");
    args.use_regex = call.arg<bool>("useRegex");
    args.selection_from = call.arg<std::uint64_t>("selectionFrom");
    args.selection_to = call.arg<std::uint64_t>("selectionTo");
    args.request_id = call.arg<std::uint64_t>("requestId");
    auto answer = run_editor_find_scan(*state, call.window(), args);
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

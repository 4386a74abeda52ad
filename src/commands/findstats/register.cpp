// The find scan of the editor's text, per window: the scan, the current match of later selections,
// the matches the editor marks, steps to and replaces, and the cancel.
#include <memory>
#include <string>
#include <string_view>

#include "app/catalogue.h"
#include "commands/families.h"
#include "search/find_run.h"
#include "search/search_state.h"

namespace vornalith::commands {

namespace {

Outcome answer_of(Result<nlohmann::ordered_json> answer) {
    return answer ? Outcome::json(std::move(*answer)) : Outcome::fail(answer.error());
}

// The page answers this by sending the text again.
constexpr std::string_view kFindTextNotKept = "The find text is no longer kept";

// The page sends the text with a key of its choosing, then only the key while the document stays as
// it was: typing a query in a large document does not move the whole text once per key.
Outcome editor_find_scan(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    const auto search = call.arg<std::string>("search");
    search::FindScanRequest request;
    request.search = search;
    request.case_sensitive = call.arg<bool>("caseSensitive");
    request.whole_word = call.arg<bool>("wholeWord");
    request.use_regex = call.arg<bool>("useRegex");
    request.selection_from = call.arg<std::uint64_t>("selectionFrom");
    request.selection_to = call.arg<std::uint64_t>("selectionTo");
    const auto request_id = call.arg<std::uint64_t>("requestId");
    auto key = call.opt<std::string>("textKey");
    std::shared_ptr<const std::string> text;
    if (auto sent = call.opt<std::string>("text")) {
        text = std::make_shared<const std::string>(std::move(*sent));
        if (key) state->keep_text(call.window(), std::move(*key), text);
    } else if (key) {
        text = state->kept_text(call.window(), *key);
        if (!text) return Outcome::fail(kFindTextNotKept);
    } else {
        return Outcome::fail("The find scan needs the text or the key of a kept text");
    }
    return answer_of(run_editor_find_scan(*state, call.window(), std::move(text), request, request_id));
}

Outcome editor_find_selection(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    const auto request_id = call.arg<std::uint64_t>("requestId");
    const auto answer = state->selection(call.window(), call.arg<std::uint64_t>("selectionFrom"),
                                         call.arg<std::uint64_t>("selectionTo"));
    return Outcome::json(find_answer_json(request_id, answer));
}

// Each names the scan it goes by (scanId): the window's last completed scan must be that one.
Outcome editor_find_ranges(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    return answer_of(find_ranges_json(*state, call.window(), call.arg<std::uint64_t>("scanId"),
                                      call.arg<std::uint64_t>("from"), call.arg<std::uint64_t>("to"),
                                      call.arg<std::uint64_t>("requestId")));
}

Outcome editor_find_step(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    return answer_of(find_step_json(*state, call.window(), call.arg<std::uint64_t>("scanId"),
                                    call.arg<std::uint64_t>("selectionFrom"), call.arg<std::uint64_t>("selectionTo"),
                                    call.arg<bool>("backward"), call.arg<std::uint64_t>("requestId")));
}

Outcome editor_find_replace(CommandCall& call) {
    auto state = call.state<EditorFindState>("state");
    return answer_of(find_replace_json(*state, call.window(), call.arg<std::uint64_t>("scanId"),
                                       call.arg<std::uint64_t>("selectionFrom"),
                                       call.arg<std::uint64_t>("selectionTo"), call.arg<bool>("all"),
                                       call.arg<std::string>("replace"), call.arg<std::uint64_t>("requestId")));
}

Outcome cancel_editor_find(CommandCall& call) {
    call.state<EditorFindState>("state")->cancel(call.window());
    return Outcome::null();
}

}  // namespace

void register_findstats_commands(CommandTable& table) {
    table.set(CommandId::editor_find_scan, &editor_find_scan);
    table.set(CommandId::editor_find_selection, &editor_find_selection);
    table.set(CommandId::editor_find_ranges, &editor_find_ranges);
    table.set(CommandId::editor_find_step, &editor_find_step);
    table.set(CommandId::editor_find_replace, &editor_find_replace);
    table.set(CommandId::cancel_editor_find, &cancel_editor_find);
}

}  // namespace vornalith::commands

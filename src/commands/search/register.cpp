// search_sidebar_files and cancel_sidebar_search: the request read from its arguments, then the
// search engine does the work.
#include "app/catalogue.h"
#include "commands/families.h"
#include "documents/registry/document_registry.h"
#include "search/search_state.h"
#include "search/sidebar_search.h"
#include "storage/app_storage.h"

namespace vornalith::commands {

namespace {

// A missing argument means different things by field: query, filterMode and requestId are read as
// required, an omitted limit stays unset so the engine can tell it from a number, and an omitted
// flag counts as false.
Outcome search_sidebar_files(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    auto state = call.state<SidebarSearchState>("searchState");
    SidebarSearchRequest request;
    request.query = call.arg<std::string>("query");
    request.filter_mode = call.arg<std::string>("filterMode");
    request.limit = call.opt<std::uint64_t>("limit");
    request.request_id = call.arg<std::uint64_t>("requestId");
    request.case_sensitive = call.opt<bool>("caseSensitive").value_or(false);
    request.whole_word = call.opt<bool>("wholeWord").value_or(false);
    request.use_regex = call.opt<bool>("useRegex").value_or(false);
    // The qualified name calls the engine's function, which shares its name with this handler. The
    // window goes along with the request because the search state is kept per calling window, as
    // the cancel below relies on.
    auto rows = vornalith::search_sidebar_files(*storage, call.app().paths(), *documents, *state, call.window(), request);
    return rows ? Outcome::json(std::move(*rows)) : Outcome::fail(rows.error());
}

Outcome cancel_sidebar_search(CommandCall& call) {
    // Only the window is passed, no request id, so the page cannot pick out one search by number
    // here. The answer is null whatever the cancel found.
    call.state<SidebarSearchState>("searchState")->cancel(call.window());
    return Outcome::null();
}

}  // namespace

void register_search_commands(CommandTable& table) {
    table.set(CommandId::search_sidebar_files, &search_sidebar_files);
    table.set(CommandId::cancel_sidebar_search, &cancel_sidebar_search);
}

}  // namespace vornalith::commands

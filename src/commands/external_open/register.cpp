/*
 * Answers the page with the waiting external-open results merged into one request.
 */
#include "app/catalogue.h"
#include "commands/families.h"
#include "external_open/external_open_state.h"

namespace vornalith::commands {

namespace {

Outcome take_external_open_request(CommandCall& call) {
    auto state = call.state<ExternalOpenState>("state");
    auto results = state->take_results();
    // An empty take answers null, so the merge below receives at least one result.
    if (results.empty()) return Outcome::null();
    return Outcome::json(merge_external_open_requests(std::move(results)).to_json());
}

}  // namespace

void register_external_commands(CommandTable& table) {
    table.set(CommandId::take_external_open_request, &take_external_open_request);
}

}  // namespace vornalith::commands

/*
 * Looks a request up by command name and runs the handler on the calling thread or in a spawned
 * task. Both ways meet in run, which turns a result, a missing handler or a caught exception into
 * one outcome and sends it with the channel messages gathered during the call.
 */
#include "app/dispatcher.h"

#include <memory>

#include "app/catalogue.h"

namespace vornalith {

namespace {

void run(const CommandSpec& spec, CommandRequest& request) {
    CommandCall call(request);
    Outcome outcome = Outcome::null();
    try {
        if (spec.handler) {
            outcome = spec.handler(call);
        } else {
            outcome = Outcome::fail("Command " + std::string(spec.name) + " is not available yet.");
        }
    } catch (const CommandError& error) {
        outcome = Outcome::error(error.value);
    } catch (const std::exception& error) {
        // A handler must answer with its own sentence; reaching here is a fault, still answered once.
        outcome = Outcome::fail(error.what());
    }
    request.respond(std::move(outcome), call.channel_messages());
}

}  // namespace

void run_command(const CommandSpec& spec, CommandRequest&& request) {
    if (spec.runs == Runs::Main) {
        run(spec, request);
        return;
    }
    // The task may start after the caller's objects are gone, so it shares ownership of the moved
    // request and copies the spec. From here on the request is reached through owned.
    auto owned = std::make_shared<CommandRequest>(std::move(request));
    owned->app->runtime().spawn([spec, owned] { run(spec, *owned); });
}

bool invoke_dispatcher(const CommandTable& table, CommandRequest&& request) {
    const CommandSpec* spec = table.find(request.name);
    if (!spec) return false;
    run_command(*spec, std::move(request));
    return true;
}

}  // namespace vornalith

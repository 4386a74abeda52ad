// The one entry of page requests into the core: matches the command name, then runs the command at
// once (main-thread commands) or as a task, and answers exactly once.
#pragma once

#include "app/catalogue.h"
#include "app/command.h"

namespace vornalith {

// Answers false, without answering the request, when the name is no command; the bridge then
// answers "Command <name> not found".
bool invoke_dispatcher(const CommandTable& table, CommandRequest&& request);

// Runs the command `spec` describes, on this thread or as a task as the spec says, and answers
// exactly once. The dispatcher uses it for the catalogue; test builds for commands of their own.
void run_command(const CommandSpec& spec, CommandRequest&& request);

}  // namespace vornalith

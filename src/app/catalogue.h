// The commands the page can invoke, as src/app/command_table.json lists them (the generated
// `command_catalogue()`): name, whether they run on the main thread or as a task, what they answer
// and which arguments they read. Each command family registers its handlers in a `CommandTable`; a
// catalogued name without a handler answers that it is not available yet.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "app/command.h"
#include "app/command_ids.h"

namespace vornalith {

enum class Runs { Main, Task };
// What a successful answer is: JSON, or raw bytes that the page takes as an array buffer.
enum class AnswerKind { Json, Raw };
// What the page sends: JSON arguments, or a raw body with headers.
enum class RequestKind { Json, Raw };
enum class ArgType { String, U64, I64, Bool, Object, Channel };

struct ArgSpec {
    std::string_view name;
    ArgType type;
    bool optional;
    std::span<const std::string_view> one_of;  // the allowed texts of a String, when listed
};

struct CommandInfo {
    std::string_view name;
    Runs runs;
    AnswerKind answer;
    RequestKind request;
    std::span<const ArgSpec> args;
};

// Every command in the table's order; `CommandId` indexes it.
const std::array<CommandInfo, kCommandCount>& command_catalogue();

using CommandHandler = Outcome (*)(CommandCall& call);

struct CommandSpec {
    std::string_view name;
    Runs runs;
    CommandHandler handler = nullptr;
};

class CommandTable {
public:
    CommandTable();
    void set(CommandId id, CommandHandler handler) { specs_[static_cast<std::size_t>(id)].handler = handler; }
    const CommandSpec* find(std::string_view name) const;
    const std::array<CommandSpec, kCommandCount>& specs() const { return specs_; }

private:
    std::array<CommandSpec, kCommandCount> specs_;
};

}  // namespace vornalith

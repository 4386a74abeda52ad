// The 66 commands the page can invoke: name, whether they run on the main thread or as a task, and
// their handler. Each command family registers its handlers; a name whose family has not
// registered one answers that it is not available yet.
#pragma once

#include <array>
#include <string_view>

#include "app/command.h"

namespace vornalith {

using CommandHandler = Outcome (*)(CommandCall& call);

enum class Runs { Main, Task };

struct CommandSpec {
    std::string_view name;
    Runs runs;
    CommandHandler handler = nullptr;
};

inline constexpr std::size_t kCommandCount = 66;

class CommandTable {
public:
    CommandTable();
    // Sets the handler of a catalogued command; aborts on a name outside the catalogue.
    void set(std::string_view name, CommandHandler handler);
    const CommandSpec* find(std::string_view name) const;
    const std::array<CommandSpec, kCommandCount>& specs() const { return specs_; }

private:
    std::array<CommandSpec, kCommandCount> specs_;
};

}  // namespace vornalith

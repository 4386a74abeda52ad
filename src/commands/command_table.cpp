/*
 * Builds the command table on the first call and returns that same instance afterwards.
 */
#include "commands/command_table.h"

#include "commands/families.h"

namespace vornalith {

const CommandTable& command_table() {
    static const CommandTable table = [] {
        CommandTable t;
        commands::register_all(t);
        return t;
    }();
    return table;
}

}  // namespace vornalith

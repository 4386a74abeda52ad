/*
 * Fills the command table from the catalogue with null handlers, and finds commands by name.
 */
#include "app/catalogue.h"

namespace vornalith {

CommandTable::CommandTable() {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        // Keeping the catalogue's order lets set() use a CommandId as the index.
        specs_[i] = {command_catalogue()[i].name, command_catalogue()[i].runs, nullptr};
    }
}

const CommandSpec* CommandTable::find(std::string_view name) const {
    for (const auto& spec : specs_) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace vornalith

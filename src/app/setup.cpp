#include "app/setup.h"

#include "app/update_operations.h"

namespace vornalith {

std::optional<std::string> setup_core(AppHandle& app) {
    StateRegistry& states = app.states();
    // Registered in this order, each once; commands find them by type.
    states.manage(std::make_shared<UpdateOperations>());
    return std::nullopt;
}

}  // namespace vornalith

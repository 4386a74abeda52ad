#include "app/catalogue.h"
#include "app/update_operations.h"
#include "commands/families.h"

namespace vornalith::commands {

namespace {

// Updates of this build are the package manager's business: both commands answer this record.
Outcome updates_managed() {
    return Outcome::error(Json{{"code", "updates-managed"},
                               {"message", "Updates for this build are managed by your package manager."}});
}

Outcome check_for_updates(CommandCall& call) {
    call.state<UpdateOperations>("operations");
    return updates_managed();
}

Outcome install_available_update(CommandCall& call) {
    call.state<UpdateOperations>("operations");
    return updates_managed();
}

}  // namespace

void register_update_commands(CommandTable& table) {
    table.set(CommandId::check_for_updates, &check_for_updates);
    table.set(CommandId::install_available_update, &install_available_update);
}

}  // namespace vornalith::commands

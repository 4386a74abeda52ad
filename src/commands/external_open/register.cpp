#include "app/catalogue.h"
#include "commands/families.h"

namespace vornalith::commands {

void register_external_commands(CommandTable&) {}

}  // namespace vornalith::commands

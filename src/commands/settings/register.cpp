#include "app/catalogue.h"
#include "commands/families.h"

namespace vornalith::commands {

void register_settings_commands(CommandTable&) {}

}  // namespace vornalith::commands

// The command table with every family's handlers registered: what the desktop bridge and the
// headless application dispatch through.
#pragma once

#include "app/catalogue.h"

namespace vornalith {

const CommandTable& command_table();

}  // namespace vornalith

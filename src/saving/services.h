// The shared state objects that the saving operations work with, gathered once by a command (or a
// test) and passed along, with the paths of the program and the sink of its events.
#pragma once

#include "autosave/autosave_registry.h"
#include "base/table_text.h"
#include "documents/save_coordinator.h"
#include "documents/services.h"

namespace vornalith {

struct SavingServices : DocumentServices {
    AutosaveRegistry& autosave;
    SaveCoordinator& saves;
    // The table sessions, for windows in the table view; none where no table can be shown.
    WindowTableTexts* tables = nullptr;
};

}  // namespace vornalith

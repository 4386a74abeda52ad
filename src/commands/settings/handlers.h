// The handlers of the settings family: settings, the notes folder, tracked files and the last
// active document.
#pragma once

#include "app/command.h"

namespace vornalith::commands::settings {

Outcome get_app_setting(CommandCall& call);
Outcome get_all_settings(CommandCall& call);
Outcome set_app_setting(CommandCall& call);

Outcome reset_notes_root(CommandCall& call);
Outcome resolve_notes_root(CommandCall& call);
Outcome resolve_default_notes_root(CommandCall& call);

Outcome untrack_local_file(CommandCall& call);
Outcome get_last_active_document(CommandCall& call);
Outcome set_last_active_document(CommandCall& call);

}  // namespace vornalith::commands::settings

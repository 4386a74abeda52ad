// The file commands: reading (with cancellation), deleting, revealing, renaming and duplicating
// documents, and the recent-files list.
#pragma once

#include "app/command.h"

namespace vornalith::commands::file {

Outcome read_file_content(CommandCall& call);
Outcome cancel_file_read(CommandCall& call);
Outcome delete_file(CommandCall& call);
Outcome reveal_document(CommandCall& call);
Outcome rename_file(CommandCall& call);
Outcome duplicate_file(CommandCall& call);
Outcome duplicate_local_file_as_jotta(CommandCall& call);
Outcome get_recent_files(CommandCall& call);

}  // namespace vornalith::commands::file

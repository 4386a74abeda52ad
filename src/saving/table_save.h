// Saving a window that shows the CSV table: its text comes from the table session, not the page.
// The autosave worker's table save, and the close flush, which takes the table way for such a
// window and otherwise asks the page.
#pragma once

#include <string_view>

#include "autosave/autosave_registry.h"
#include "base/result.h"
#include "saving/services.h"

namespace vornalith {

// The worker's save of a due table-view jotta. Every way through it ends the entry's pending
// request; a failure to write, or a window without a table session, is recorded for the job's
// generation and sent to the window with `autosave://save-failed`.
void save_table_for_autosave(const SavingServices& services, const TableSaveJob& job);

// Brings the window's unsaved jotta or untitled text to disk before it closes: from the table
// session in the table view, else by asking the page (`close_flush`). Nothing or the reason.
Status close_flush_window(const SavingServices& services, std::string_view window);

}  // namespace vornalith

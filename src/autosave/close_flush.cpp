/*
 * Asks the page for its unsaved text, then polls the registry until the save is confirmed, fails
 * or runs out of time. An empty status lets the window close; a string is the reason it stays
 * open. The calling thread sleeps between polls, so the save must not depend on that thread.
 */
#include "autosave/close_flush.h"

#include <string>
#include <variant>

#include "autosave/events.h"

namespace vornalith {

Status close_flush(EventSink& events, AutosaveRegistry& autosave, std::string_view window) {
    const auto entry = autosave.autosave_entry_snapshot(window);
    if (!entry || !entry->dirty || entry->source == DocumentSource::Local) return std::nullopt;
    // None for a window in the table view: that way is the saving side's, from the table session.
    const auto request_id = autosave.begin_close_request(window);
    if (!request_id) return std::nullopt;
    emit_autosave_request(events, window, kFlushBeforeCloseEvent, *request_id);

    const MonoClock& clock = autosave.clock();
    const MonoTime started = clock.now();
    for (;;) {
        clock.sleep_for(kCloseFlushPoll);
        const CloseFlushProgress progress = autosave.close_flush_progress(window);
        if (std::holds_alternative<CloseFlushSaved>(progress)) return std::nullopt;
        if (const auto* failed = std::get_if<CloseFlushFailed>(&progress)) return failed->message;
        // Tested after the progress, so a save that finishes during the last sleep still counts.
        // Withdrawing the request lets scan_due ask again without waiting for it to expire.
        if (clock.now() - started >= kCloseFlushLimit) {
            autosave.clear_autosave_request(window);
            return std::string("Vornalith could not finish saving this jotta. The window was kept open.");
        }
    }
}

}  // namespace vornalith

/*
 * Builds the small JSON payloads of the autosave events and sends each to one window. The caller
 * names the event of a content request, so the ordinary request and the close flush share one
 * payload form.
 */
#include "autosave/events.h"

namespace vornalith {

void emit_autosave_request(EventSink& events, std::string_view window, std::string_view event,
                           std::uint64_t request_id) {
    Json payload;
    payload["requestId"] = request_id;
    events.emit_to(window, event, payload);
}

void emit_save_failed(EventSink& events, std::string_view window, std::string_view message) {
    // A failure may be reported after the window has closed; no page is left to tell.
    if (!events.has_window(window)) return;
    Json payload;
    payload["message"] = message;
    events.emit_to(window, kSaveFailedEvent, payload);
}

void emit_external_change(EventSink& events, std::string_view window, std::string_view document_id,
                          std::string_view message) {
    if (!events.has_window(window)) return;
    Json payload;
    payload["documentId"] = document_id;
    payload["message"] = message;
    events.emit_to(window, kExternalChangeEvent, payload);
}

}  // namespace vornalith

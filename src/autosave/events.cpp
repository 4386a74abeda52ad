#include "autosave/events.h"

namespace vornalith {

void emit_autosave_request(EventSink& events, std::string_view window, std::string_view event,
                           std::uint64_t request_id) {
    Json payload;
    payload["requestId"] = request_id;
    events.emit_to(window, event, payload);
}

}  // namespace vornalith

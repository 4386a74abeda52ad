// The events through which autosave asks a page for its text.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/event_sink.h"

namespace vornalith {

inline constexpr std::string_view kRequestContentEvent = "autosave://request-content";
inline constexpr std::string_view kFlushBeforeCloseEvent = "autosave://flush-before-close";

// {requestId} to the window.
void emit_autosave_request(EventSink& events, std::string_view window, std::string_view event,
                           std::uint64_t request_id);

}  // namespace vornalith

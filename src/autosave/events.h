// The events through which autosave asks a page for its text, and tells it that a save it did on its
// own failed.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/event_sink.h"

namespace vornalith {

inline constexpr std::string_view kRequestContentEvent = "autosave://request-content";
inline constexpr std::string_view kFlushBeforeCloseEvent = "autosave://flush-before-close";
inline constexpr std::string_view kSaveFailedEvent = "autosave://save-failed";
inline constexpr std::string_view kExternalChangeEvent = "autosave://external-change";

// {requestId} to the window.
void emit_autosave_request(EventSink& events, std::string_view window, std::string_view event,
                           std::uint64_t request_id);
// {message} to the window, when it is still there.
void emit_save_failed(EventSink& events, std::string_view window, std::string_view message);
// {documentId, message} to the window, when it is still there: another program changed the file,
// and autosave of it stopped.
void emit_external_change(EventSink& events, std::string_view window, std::string_view document_id,
                          std::string_view message);

}  // namespace vornalith

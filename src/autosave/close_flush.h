// Before a window closes, its unsaved jotta or untitled text is brought to disk: the page is asked
// with `autosave://flush-before-close`, its answer is written by the ordinary submission, and the
// close flush watches the entry every 50 ms for at most 3 s. Only then may the window be destroyed;
// otherwise it stays open and the reason is answered. This is the way of a window that shows the
// editor; one in the table view is written from its table session (saving/table_save.h).
#pragma once

#include <chrono>
#include <string_view>

#include "autosave/autosave_registry.h"
#include "base/event_sink.h"
#include "base/result.h"

namespace vornalith {

inline constexpr std::chrono::milliseconds kCloseFlushPoll{50};
inline constexpr std::chrono::milliseconds kCloseFlushLimit{3'000};

Status close_flush(EventSink& events, AutosaveRegistry& autosave, std::string_view window);

}  // namespace vornalith

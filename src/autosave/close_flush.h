// Before a window closes, its unsaved jotta or untitled text is brought to disk: the page is asked
// with `autosave://flush-before-close`, its answer is written by the ordinary submission, and the
// close flush watches the entry every 50 ms for at most 3 s. Only then is the window destroyed;
// otherwise it stays open and the reason is answered.
#pragma once

#include <chrono>
#include <string_view>

#include "autosave/services.h"
#include "storage/result.h"

namespace vornalith {

inline constexpr std::chrono::milliseconds kCloseFlushPoll{50};
inline constexpr std::chrono::milliseconds kCloseFlushLimit{3'000};

Status close_flush(const AutosaveServices& services, std::string_view window);

// The close flush, then the entry is removed and the window destroyed.
Status prepare_close(const AutosaveServices& services, std::string_view window);

}  // namespace vornalith

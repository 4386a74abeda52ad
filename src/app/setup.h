// The part of start-up that needs no window: the store, the thirteen shared state objects and the
// autosave worker. The program runs it from its set-up routine before creating the window; the
// command-line tool and the tests run it on a headless application.
#pragma once

#include <optional>
#include <string>

#include "app/app_handle.h"

namespace vornalith {

// Answers an error text when the store cannot be opened ("Failed to initialize app storage: ...").
std::optional<std::string> setup_core(AppHandle& app);

}  // namespace vornalith

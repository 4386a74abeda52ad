#include "autosave/clock.h"

#include <thread>

namespace vornalith {

void SteadyAutosaveClock::sleep_for(std::chrono::milliseconds duration) const { std::this_thread::sleep_for(duration); }

std::shared_ptr<const AutosaveClock> steady_autosave_clock() {
    static const auto clock = std::make_shared<const SteadyAutosaveClock>();
    return clock;
}

}  // namespace vornalith

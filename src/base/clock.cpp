/*
 * Reads the system's real-time clock for timestamps and provides one shared steady clock for
 * timing.
 */
#include "base/clock.h"

#include <ctime>
#include <thread>

namespace vornalith {

std::int64_t now_millis() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < 0) return 0;
    // 1 s and 250,000,000 ns give 1000 + 250 = 1250.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void SteadyMonoClock::sleep_for(std::chrono::milliseconds duration) const { std::this_thread::sleep_for(duration); }

std::shared_ptr<const MonoClock> steady_mono_clock() {
    static const auto clock = std::make_shared<const SteadyMonoClock>();
    return clock;
}

}  // namespace vornalith

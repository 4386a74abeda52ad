// The program's two clocks: wall-clock milliseconds for what is stored (tracked files, settings,
// identifiers), and a monotonic clock for what is timed (autosave idle times, save intervals,
// request lifetimes, the close-flush limit), which tests replace with a clock they move by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace vornalith {

// Wall-clock milliseconds since the Unix epoch; 0 before the epoch.
std::int64_t now_millis();

using MonoTime = std::chrono::steady_clock::time_point;

class MonoClock {
public:
    virtual ~MonoClock() = default;
    virtual MonoTime now() const = 0;
    // Waits `duration` of this clock's time.
    virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class SteadyMonoClock final : public MonoClock {
public:
    MonoTime now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) const override;
};

std::shared_ptr<const MonoClock> steady_mono_clock();

}  // namespace vornalith

// The monotonic clock of autosave. Idle times, save intervals, request lifetimes and the close-flush
// limit are all measured on it; tests replace it with a clock they move by hand.
#pragma once

#include <chrono>
#include <memory>

namespace vornalith {

using MonoTime = std::chrono::steady_clock::time_point;

class AutosaveClock {
public:
    virtual ~AutosaveClock() = default;
    virtual MonoTime now() const = 0;
    // Waits `duration` of this clock's time.
    virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class SteadyAutosaveClock final : public AutosaveClock {
public:
    MonoTime now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) const override;
};

std::shared_ptr<const AutosaveClock> steady_autosave_clock();

}  // namespace vornalith

// The clock of autosave: a plain thread that wakes every half second, drops content requests the
// page left unanswered for more than 5 s, and asks every window whose jotta or untitled buffer is
// due (idle for 1.5 s, or last saved 10 s ago while the user keeps typing) for its text with
// `autosave://request-content`. The page's answer arrives as `autosave_submit_content`.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "autosave/autosave_registry.h"
#include "base/event_sink.h"

namespace vornalith {

// One pass at the registry clock's now; what `AutosaveWorker` runs every tick.
void run_autosave_pass(EventSink& events, AutosaveRegistry& registry);

// Owns the worker thread. It runs until the object is destroyed, which stops it at the next tick
// and waits for it; the program keeps it for the life of the process.
class AutosaveWorker {
public:
    AutosaveWorker(EventSink& events, std::shared_ptr<AutosaveRegistry> registry);
    AutosaveWorker(const AutosaveWorker&) = delete;
    AutosaveWorker& operator=(const AutosaveWorker&) = delete;
    ~AutosaveWorker();

private:
    void run();

    EventSink& events_;
    std::shared_ptr<AutosaveRegistry> registry_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vornalith

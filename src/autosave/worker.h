// The clock of autosave: a plain thread that wakes every half second, drops content requests the
// page left unanswered for more than 5 s, and asks every window whose jotta or untitled buffer is
// due (idle for 1.5 s, or last saved 10 s ago while the user keeps typing) for its text with
// `autosave://request-content`. The page's answer arrives as `autosave_submit_content`.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/app_handle.h"
#include "autosave/autosave_registry.h"

namespace vornalith {

// One pass at the registry clock's now; what `AutosaveWorker` runs every tick.
void run_autosave_pass(AppHandle& app, AutosaveRegistry& registry);

// Owns the worker thread. It runs until the object is destroyed, which stops it at the next tick
// and waits for it; the program keeps it for the life of the process.
class AutosaveWorker {
public:
    AutosaveWorker(AppHandle& app, std::shared_ptr<AutosaveRegistry> registry);
    AutosaveWorker(const AutosaveWorker&) = delete;
    AutosaveWorker& operator=(const AutosaveWorker&) = delete;
    ~AutosaveWorker();

private:
    void run();

    AppHandle& app_;
    std::shared_ptr<AutosaveRegistry> registry_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// Starts the worker for the application's registered `AutosaveRegistry` and registers the worker
// itself, so that it lives as long as the application's state.
void start_autosave_worker(AppHandle& app);

}  // namespace vornalith

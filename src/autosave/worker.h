// The clock of autosave: a plain thread that wakes every half second, drops content requests the
// page left unanswered for more than 5 s, and asks every window whose jotta or untitled buffer is
// due (idle for 1.5 s, or last saved 10 s ago while the user keeps typing) for its text with
// `autosave://request-content`. The page's answer arrives as `autosave_submit_content`. A window in
// the table view is not asked: the worker writes its table's text itself.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "autosave/autosave_registry.h"
#include "base/event_sink.h"

namespace vornalith {

// Writes a table-view window's file from its table session; the saving layer provides it, and it
// ends the entry's pending request whichever way the save goes.
using TableSaver = std::function<void(const TableSaveJob& job)>;

// One pass at the registry clock's now; what `AutosaveWorker` runs every tick. Without a saver a
// table save is dropped again at once.
void run_autosave_pass(EventSink& events, AutosaveRegistry& registry, const TableSaver& save_table = {});

// Owns the worker thread. It runs until the object is destroyed, which stops it at the next tick
// and waits for it; the program keeps it for the life of the process.
class AutosaveWorker {
public:
    AutosaveWorker(EventSink& events, std::shared_ptr<AutosaveRegistry> registry, TableSaver save_table = {});
    AutosaveWorker(const AutosaveWorker&) = delete;
    AutosaveWorker& operator=(const AutosaveWorker&) = delete;
    ~AutosaveWorker();

private:
    void run();

    EventSink& events_;
    std::shared_ptr<AutosaveRegistry> registry_;
    TableSaver save_table_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vornalith

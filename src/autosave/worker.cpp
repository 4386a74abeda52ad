#include "autosave/worker.h"

#include "autosave/events.h"

namespace vornalith {

void run_autosave_pass(EventSink& events, AutosaveRegistry& registry) {
    for (const ContentRequestJob& job : registry.scan_due(registry.clock().now())) {
        if (!events.has_window(job.label)) {
            registry.clear_autosave_request(job.label);
            continue;
        }
        emit_autosave_request(events, job.label, kRequestContentEvent, job.request_id);
    }
}

AutosaveWorker::AutosaveWorker(EventSink& events, std::shared_ptr<AutosaveRegistry> registry)
    : events_(events), registry_(std::move(registry)), thread_([this] { run(); }) {}

AutosaveWorker::~AutosaveWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AutosaveWorker::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, autosave_timing::kTick, [this] { return stopping_; })) {
        // The pass runs under the worker's own lock, so destruction waits for a pass in progress.
        run_autosave_pass(events_, *registry_);
    }
}

}  // namespace vornalith

/*
 * Turns each job the registry reports as due into either a direct table save or an event asking
 * the window for its text. The worker's thread repeats such a pass after each wait that times out.
 */
#include "autosave/worker.h"

#include "autosave/events.h"

namespace vornalith {

void run_autosave_pass(EventSink& events, AutosaveRegistry& registry, const TableSaver& save_table) {
    for (const AutosaveJob& job : registry.scan_due(registry.clock().now())) {
        if (const auto* table = std::get_if<TableSaveJob>(&job)) {
            if (save_table) {
                save_table(*table);
            } else {
                registry.clear_autosave_request(table->label);
            }
            continue;
        }
        const auto& request = std::get<ContentRequestJob>(job);
        if (!events.has_window(request.label)) {
            // No window is left to answer, so the request is dropped instead of being sent.
            registry.clear_autosave_request(request.label);
            continue;
        }
        emit_autosave_request(events, request.label, kRequestContentEvent, request.request_id);
    }
}

// `thread_` is declared last, so the other members are ready before `run()` uses them.
AutosaveWorker::AutosaveWorker(EventSink& events, std::shared_ptr<AutosaveRegistry> registry, TableSaver save_table)
    : events_(events), registry_(std::move(registry)), save_table_(std::move(save_table)), thread_([this] { run(); }) {}

AutosaveWorker::~AutosaveWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the change cannot slip between the waiting thread's check and its
        // sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AutosaveWorker::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, autosave_timing::kTick, [this] { return stopping_; })) {
        // The pass runs under the worker's own lock, so destruction waits for a pass in progress.
        run_autosave_pass(events_, *registry_, save_table_);
    }
}

}  // namespace vornalith

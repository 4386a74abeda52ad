#include "autosave/worker.h"

#include <cstdlib>
#include <iostream>

#include "autosave/events.h"

namespace vornalith {

void run_autosave_pass(AppHandle& app, AutosaveRegistry& registry) {
    for (const ContentRequestJob& job : registry.scan_due(registry.clock().now())) {
        if (!app.has_window(job.label)) {
            registry.clear_autosave_request(job.label);
            continue;
        }
        emit_autosave_request(app, job.label, kRequestContentEvent, job.request_id);
    }
}

AutosaveWorker::AutosaveWorker(AppHandle& app, std::shared_ptr<AutosaveRegistry> registry)
    : app_(app), registry_(std::move(registry)), thread_([this] { run(); }) {}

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
        run_autosave_pass(app_, *registry_);
    }
}

void start_autosave_worker(AppHandle& app) {
    auto registry = app.states().try_get<AutosaveRegistry>();
    if (!registry) {
        std::cerr << "Autosave: the autosave registry is not registered" << std::endl;
        std::abort();
    }
    app.states().manage(std::make_shared<AutosaveWorker>(app, std::move(registry)));
}

}  // namespace vornalith

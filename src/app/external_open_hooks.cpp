/*
 * Carries file paths from launches and drops to the batch processing. Launch arguments pass
 * through a process-wide waiting list, which is emptied on the caller's thread once the state
 * objects exist. Drops skip that list and go into the queue of ExternalOpenState, which a spawned
 * task works off. Both routes end in process_external_open_batch.
 */
#include "app/external_open_hooks.h"

#include <deque>
#include <mutex>

#include "external_open/cli_paths.h"

namespace vornalith {

namespace {

struct PendingPaths {
    std::mutex mutex;
    std::deque<PathBatch> batches;
};

PendingPaths& pending_external_paths() {
    static PendingPaths pending;
    return pending;
}

void run_external_open_queue(AppHandle& app, std::shared_ptr<ExternalOpenState> state) {
    while (auto batch = state->pop_drop()) {
        process_external_open_batch(app, batch->window, batch->paths);
    }
}

}  // namespace

bool external_open_ready(AppHandle& app) {
    StateRegistry& states = app.states();
    return states.try_get<AppStorage>() && states.try_get<DocumentRegistry>() && states.try_get<ExternalOpenState>();
}

std::vector<PathBatch> drain_pending_external_paths(bool ready) {
    if (!ready) return {};
    PendingPaths& pending = pending_external_paths();
    std::lock_guard lock(pending.mutex);
    std::vector<PathBatch> out(std::make_move_iterator(pending.batches.begin()),
                               std::make_move_iterator(pending.batches.end()));
    pending.batches.clear();
    return out;
}

void enqueue_external_paths(AppHandle& app, PathBatch paths) {
    if (paths.empty()) return;
    {
        PendingPaths& pending = pending_external_paths();
        std::lock_guard lock(pending.mutex);
        pending.batches.push_back(std::move(paths));
    }
    // The block above has to end first: draining locks the same mutex, which is not recursive.
    // Processing then runs without the lock, and batches that were already waiting go ahead of
    // this one.
    for (const PathBatch& batch : drain_pending_external_paths(external_open_ready(app))) {
        process_external_open_batch(app, "main", batch);
    }
}

void process_external_open_batch(AppHandle& app, const std::string& window, const PathBatch& paths) {
    auto storage = app.states().try_get<AppStorage>();
    auto documents = app.states().try_get<DocumentRegistry>();
    auto state = app.states().try_get<ExternalOpenState>();
    if (!storage || !documents || !state) return;
    process_external_open_batch({app, app.paths(), *storage, *documents, *state}, window, paths);
}

void queue_external_open(AppHandle& app, const std::string& window, PathBatch paths) {
    if (paths.empty()) return;
    auto state = app.states().try_get<ExternalOpenState>();
    if (!state) return;
    // A task starts only when push_drop answers true. It holds the state by shared pointer but app
    // by reference, so app must outlive it.
    if (state->push_drop({window, std::move(paths)})) {
        app.runtime().spawn([&app, state] { run_external_open_queue(app, state); });
    }
}

void focus_main_window(AppHandle& app) { app.focus_window("main"); }

void handle_second_instance(AppHandle& app, const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    focus_main_window(app);
    // Leaves out the program path: {"vornalith", "a.md"} becomes {"a.md"}. The size test covers an
    // empty argv, where begin() + 1 would be invalid.
    std::vector<std::string> args(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
    enqueue_external_paths(app, cli_args_to_paths(args, cwd));
}

void open_launch_files(AppHandle& app, const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    // Needed besides the call below, because enqueue_external_paths returns at once on an empty
    // batch: a launch without files would otherwise leave the early batches waiting.
    for (const PathBatch& batch : drain_pending_external_paths(external_open_ready(app))) {
        process_external_open_batch(app, "main", batch);
    }
    std::vector<std::string> args(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
    PathBatch paths = cli_args_to_paths(args, cwd);
    const bool any = !paths.empty();
    enqueue_external_paths(app, std::move(paths));
    if (any) focus_main_window(app);
}

}  // namespace vornalith

#include "external_open/intake.h"

#include <deque>
#include <iostream>
#include <mutex>

#include "documents/registry/document_registry.h"
#include "external_open/cli_paths.h"
#include "external_open/external_open_state.h"
#include "storage/app_storage.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

constexpr std::uintmax_t kMaxDocumentBytes = 209'715'200;

struct PendingPaths {
    std::mutex mutex;
    std::deque<PathBatch> batches;
};

PendingPaths& pending_external_paths() {
    static PendingPaths pending;
    return pending;
}

struct Accepted {
    std::filesystem::path path;
    DocumentSource source;
};

// Each file once, at the place of its last mention; rejected paths are only counted.
std::vector<Accepted> accept_paths(const AppStorage& storage, const AppPaths& paths, const PathBatch& batch) {
    std::vector<Accepted> kept;
    std::vector<std::filesystem::path> seen;
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        auto classified = classify_document_path(storage, paths, *it);
        if (!classified) continue;
        const auto& [canonical, source] = *classified;
        bool duplicate = false;
        for (const auto& other : seen) duplicate = duplicate || paths_equal(other, canonical);
        if (duplicate) continue;
        seen.push_back(canonical);
        std::error_code error;
        const auto size = std::filesystem::file_size(canonical, error);
        if (error || size > kMaxDocumentBytes) continue;
        kept.push_back({canonical, source});
    }
    return {kept.rbegin(), kept.rend()};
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
    for (const PathBatch& batch : drain_pending_external_paths(external_open_ready(app))) {
        process_external_open_batch(app, "main", batch);
    }
}

void process_external_open_batch(AppHandle& app, const std::string& window, const PathBatch& paths) {
    if (paths.empty()) return;
    auto storage = app.states().try_get<AppStorage>();
    auto registry = app.states().try_get<DocumentRegistry>();
    auto state = app.states().try_get<ExternalOpenState>();
    if (!storage || !registry || !state) return;

    std::vector<Accepted> tracked;
    std::uint64_t newly_tracked = 0;
    for (Accepted& file : accept_paths(*storage, app.paths(), paths)) {
        auto result = track_opened_file(*storage, file.path, file.source);
        if (!result) {
            std::cerr << "[External Open] Failed to track an incoming file: " << result.error() << std::endl;
            continue;
        }
        if (*result) ++newly_tracked;
        tracked.push_back(std::move(file));
    }

    ExternalOpenRequest request;
    request.document = nullptr;
    if (!tracked.empty()) {
        const Accepted& last = tracked.back();
        auto grant = registry->authorize_document_path(window, last.path, last.source,
                                                       DocumentPermissions::for_source(last.source));
        if (grant) {
            request.document = describe_document(*grant).to_json();
        } else {
            std::cerr << "[External Open] Failed to authorize an incoming file: " << grant.error() << std::endl;
        }
    }
    if (newly_tracked > 0) emit_recent_changed(app);

    request.requested_count = paths.size();
    request.accepted_count = tracked.size();
    request.newly_tracked_count = newly_tracked;
    request.skipped_count = paths.size() > tracked.size() ? paths.size() - tracked.size() : 0;
    state->push_result(std::move(request));
    app.emit_all("files://external-open-pending", nullptr);
}

void queue_external_open(AppHandle& app, const std::string& window, PathBatch paths) {
    if (paths.empty()) return;
    auto state = app.states().try_get<ExternalOpenState>();
    if (!state) return;
    if (state->push_drop({window, std::move(paths)})) {
        app.runtime().spawn([&app, state] { run_external_open_queue(app, state); });
    }
}

void focus_main_window(AppHandle& app) { app.focus_window("main"); }

void handle_second_instance(AppHandle& app, const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    focus_main_window(app);
    std::vector<std::string> args(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
    enqueue_external_paths(app, cli_args_to_paths(args, cwd));
}

void open_launch_files(AppHandle& app, const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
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

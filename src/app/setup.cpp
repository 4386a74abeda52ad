/*
 * Opens the store, registers the shared state objects and connects the shell's events to them. The
 * store comes first, so when it cannot be opened the function returns with no state registered and
 * no hook set. The autosave worker is created after the objects its table saver looks up, and the
 * hooks are set last, when the state they use is in place.
 */
#include "app/setup.h"

#include "app/external_open_hooks.h"
#include "app/shell_hooks.h"
#include "app/update_operations.h"
#include "autosave/autosave_registry.h"
#include "autosave/worker.h"
#include "clipboard/chunk_registry.h"
#include "csv/csv_session_registry.h"
#include "documents/file_read_cancellations.h"
#include "documents/registry/document_registry.h"
#include "documents/save_coordinator.h"
#include "external_open/external_open_state.h"
#include "markdown/preview_state.h"
#include "saving/table_save.h"
#include "search/search_state.h"
#include "storage/app_storage.h"
#include "transform/transform_registry.h"

namespace vornalith {

std::optional<std::string> setup_core(AppHandle& app) {
    auto storage = initialize_store(app.paths());
    if (!storage) return "Failed to initialize app storage: " + storage.error();

    StateRegistry& states = app.states();
    // Registered in this order, each once; commands find them by type.
    states.manage(std::make_shared<AppStorage>(std::move(*storage)));
    states.manage(std::make_shared<FileReadCancellations>());
    states.manage(std::make_shared<DocumentRegistry>());
    states.manage(std::make_shared<ExternalOpenState>());
    states.manage(std::make_shared<SidebarSearchState>());
    states.manage(std::make_shared<TransformRegistry>());
    states.manage(std::make_shared<EditorFindState>());
    states.manage(std::make_shared<MarkdownPreviewState>());
    states.manage(std::make_shared<CsvSessionRegistry>());
    states.manage(std::make_shared<ClipboardChunkRegistry>());
    // Kept in a local variable because both the state registry and the worker below share this
    // object.
    auto autosave = std::make_shared<AutosaveRegistry>();
    states.manage(autosave);
    states.manage(std::make_shared<SaveCoordinator>());
    states.manage(std::make_shared<UpdateOperations>());
    // Registered too, so that it lives as long as the application's state. A window in the table
    // view is saved by the worker itself, from its table session.
    const TableSaver save_table = [&app](const TableSaveJob& job) {
        StateRegistry& states = app.states();
        // Looked up at each save instead of captured, so the saver itself keeps none of these
        // objects alive. The local pointers hold them until the save returns. Only app is
        // captured, by reference, and it must outlive the worker.
        auto storage = states.try_get<AppStorage>();
        auto documents = states.try_get<DocumentRegistry>();
        auto autosave = states.try_get<AutosaveRegistry>();
        auto saves = states.try_get<SaveCoordinator>();
        auto tables = states.try_get<CsvSessionRegistry>();
        if (!storage || !documents || !autosave || !saves || !tables) return;  // the application is ending
        save_table_for_autosave({app, app.paths(), *storage, *documents, *autosave, *saves, tables.get()}, job);
    };
    states.manage(std::make_shared<AutosaveWorker>(app, std::move(autosave), save_table));

    ShellHooks& hooks = shell_hooks();
    hooks.launched = open_launch_files;
    hooks.second_launch = handle_second_instance;
    hooks.files_dropped = [](AppHandle& app, const std::string& window, std::vector<std::filesystem::path> paths) {
        queue_external_open(app, window, std::move(paths));
    };
    // Ends the work and drops the data held under the closed window's label. Each object is looked
    // up on its own, so one that is no longer registered does not stop the clean-up of the rest. A
    // new state object that keeps data per window needs its own line here.
    hooks.window_destroyed = [](AppHandle& app, const std::string& window) {
        if (auto clipboard = app.states().try_get<ClipboardChunkRegistry>()) clipboard->drop_window(window);
        if (auto find = app.states().try_get<EditorFindState>()) find->cancel(window);
        if (auto search = app.states().try_get<SidebarSearchState>()) search->window_closed(window);
        if (auto tables = app.states().try_get<CsvSessionRegistry>()) tables->dispose(window);
        if (auto preview = app.states().try_get<MarkdownPreviewState>()) preview->cancel(window);
    };
    return std::nullopt;
}

}  // namespace vornalith

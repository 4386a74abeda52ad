// The application's side of files from outside: batches that arrive before the state objects
// exist wait here, drops are processed one batch at a time on a task, and a second launch brings
// the window "main" to the front.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "external_open/intake.h"

namespace vornalith {

// True once the store, the document registry and the external-open state are registered.
bool external_open_ready(AppHandle& app);
// Every batch that waited for the state objects, oldest first; nothing when not ready.
std::vector<PathBatch> drain_pending_external_paths(bool ready);
// Queues a batch for the window "main" and processes every waiting batch when the state is ready.
void enqueue_external_paths(AppHandle& app, PathBatch paths);
// The batch with the application's state objects; nothing happens before they are registered.
void process_external_open_batch(AppHandle& app, const std::string& window, const PathBatch& paths);

// Files dropped on a window: processed one batch at a time, in arrival order, on a task.
void queue_external_open(AppHandle& app, const std::string& window, PathBatch paths);

void focus_main_window(AppHandle& app);
// A second launch: its arguments (program path first) and working directory.
void handle_second_instance(AppHandle& app, const std::vector<std::string>& argv, const std::filesystem::path& cwd);
// After the window "main" exists: batches that arrived early, then the program's own launch arguments.
void open_launch_files(AppHandle& app, const std::vector<std::string>& argv, const std::filesystem::path& cwd);

}  // namespace vornalith

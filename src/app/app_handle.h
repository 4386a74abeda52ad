// The application as commands see it: the shared state objects, the task runtime, the paths, and the
// desktop services (events to windows, window operations, opener, clipboard, dialogs). The GTK
// application implements it in src/platform; `HeadlessApp` implements it for tests and the
// command-line tool, so every command runs without a display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state_registry.h"
#include "app/task_runtime.h"
#include "base/app_paths.h"
#include "base/event_sink.h"
#include "base/json.h"

namespace vornalith {

// Native file dialogs. Every call blocks the calling thread (never the main thread) until the user answers.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;  // "*.txt"
};

struct OpenDialogOptions {
    std::string title;
    std::optional<std::filesystem::path> folder;
    std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
    std::string title;
    std::optional<std::filesystem::path> folder;
    std::string file_name;
    std::vector<FileFilter> filters;
};

// A question with two buttons, modal to the window that asks.
struct ConfirmOptions {
    std::string title;
    std::string message;
    std::string accept_label;
    std::string cancel_label;
    bool warning = false;  // the warning kind rather than a plain question
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::optional<std::filesystem::path> pick_file(std::string_view window, const OpenDialogOptions& options) = 0;
    virtual std::optional<std::filesystem::path> pick_save_file(std::string_view window, const SaveDialogOptions& options) = 0;
    virtual std::optional<std::filesystem::path> pick_folder(std::string_view window, const OpenDialogOptions& options) = 0;
    // Answers true only for the accepting button; closing the dialog declines.
    virtual bool confirm(std::string_view window, const ConfirmOptions& options) = 0;
};

class AppHandle : public EventSink {
public:
    virtual ~AppHandle() = default;

    StateRegistry& states() { return states_; }
    TaskRuntime& runtime() { return runtime_; }
    const AppPaths& paths() const { return paths_; }

    // Events to the page of one window or of every window, and whether a window is there, come from
    // `EventSink`.
    // One message of a command's channel; `seq` counts from 0 per command. The message is handed
    // over: a transformation's chunks are large.
    virtual void send_channel_message(std::string_view window, std::uint64_t channel, std::uint64_t seq,
                                      Json message) = 0;

    // Windows, by label.
    virtual void destroy_window(std::string_view label) = 0;
    virtual void focus_window(std::string_view label) = 0;

    // The desktop's default handler for a URL, a file or a folder; answers an error text on failure.
    virtual std::optional<std::string> open_url(std::string_view url) = 0;
    virtual std::optional<std::string> open_path(const std::filesystem::path& path) = 0;
    // Shows a file selected in the file manager; falls back to opening its folder.
    virtual std::optional<std::string> reveal_path(const std::filesystem::path& path) = 0;

    // Puts text on the system clipboard; answers an error text on failure.
    virtual std::optional<std::string> set_clipboard_text(std::string text) = 0;

    virtual DialogService& dialogs() = 0;

protected:
    explicit AppHandle(AppPaths paths) : paths_(std::move(paths)) {}
    // Ends the tasks and the state objects (the autosave worker among them) while the derived
    // application can still serve their calls; every derived destructor calls it first.
    void shutdown() {
        runtime_.stop();
        states_.clear();
    }

private:
    StateRegistry states_;
    TaskRuntime runtime_;
    AppPaths paths_;
};

}  // namespace vornalith

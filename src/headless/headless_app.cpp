/*
 * Runs commands through the regular dispatcher with no desktop behind it. An invocation becomes a
 * request whose callback fulfils a promise, and the calling thread blocks until the answer is
 * there. Events go to a replaceable sink, while opened URLs, opened paths and clipboard text are
 * merely recorded. One mutex guards the windows, the sink, the dialogs and the recorded values,
 * and it is released before the sink is called.
 */
#include "headless/headless_app.h"

#include <future>

#include "app/dispatcher.h"
#include "commands/command_table.h"

namespace vornalith {

namespace {

// Without a desktop every dialog is cancelled.
class CancellingDialogs : public DialogService {
public:
    std::optional<std::filesystem::path> pick_file(std::string_view, const OpenDialogOptions&) override { return {}; }
    std::optional<std::filesystem::path> pick_save_file(std::string_view, const SaveDialogOptions&) override { return {}; }
    std::optional<std::filesystem::path> pick_folder(std::string_view, const OpenDialogOptions&) override { return {}; }
    bool confirm(std::string_view, const ConfirmOptions&) override { return false; }
};

}  // namespace

HeadlessApp::HeadlessApp(AppPaths paths) : AppHandle(std::move(paths)), dialogs_(std::make_shared<CancellingDialogs>()) {}

void HeadlessApp::set_event_sink(EventRecorder sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// Swap the dialogs only while no command is using them: dialogs() gives out a plain reference, and
// releasing the old object here may destroy it.
void HeadlessApp::set_dialogs(std::shared_ptr<DialogService> dialogs) {
    std::lock_guard lock(mutex_);
    dialogs_ = std::move(dialogs);
}

void HeadlessApp::add_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.insert(label);
}

HeadlessApp::Answer HeadlessApp::invoke(const std::string& command, Json args, const std::string& window) {
    return invoke_request(command, std::move(args), window);
}

HeadlessApp::Answer HeadlessApp::invoke_raw(const std::string& command, RawRequest raw, const std::string& window) {
    return invoke_request(command, std::move(raw), window);
}

HeadlessApp::Answer HeadlessApp::invoke_request(const std::string& command, std::variant<Json, RawRequest> payload,
                                                const std::string& window) {
    // Shared between this call and the callback, so the promise exists for as long as either of
    // them needs it.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    CommandRequest request{command, std::move(payload), window, this,
                           [promise](Outcome&& outcome, std::uint64_t messages) {
                               Answer answer;
                               // Read before the outcome is moved into the answer on the next
                               // line.
                               answer.ok = outcome.ok();
                               answer.outcome = std::move(outcome);
                               answer.channel_messages = messages;
                               promise->set_value(std::move(answer));
                           }};
    // For an unknown command no callback will fulfil the promise, and waiting on the future would
    // block forever, so the failure is built here.
    if (!invoke_dispatcher(command_table(), std::move(request))) {
        Answer answer;
        answer.found = false;
        answer.outcome = Outcome::fail("Command " + echoed_value(command) + " not found");
        return answer;
    }
    // Blocks until the callback has run; a command that could only finish on this same thread
    // would never return.
    return future.get();
}

void HeadlessApp::emit_to(std::string_view window, std::string_view event, const Json& payload) {
    // The sink is copied under the lock and called outside it, so that it may call back into this
    // object, for example to add a window, without deadlocking. A sink that has just been replaced
    // can therefore still receive an event already under way.
    EventRecorder sink;
    {
        std::lock_guard lock(mutex_);
        // Events for a window that was not added, or is already destroyed, are dropped without an
        // error.
        if (!windows_.count(window)) return;
        sink = sink_;
    }
    if (sink) sink(std::string(window), std::string(event), payload);
}

void HeadlessApp::emit_all(std::string_view event, const Json& payload) {
    EventRecorder sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    // The empty window name tells the sink that the event went to all windows.
    if (sink) sink("", std::string(event), payload);
}

void HeadlessApp::send_channel_message(std::string_view window, std::uint64_t channel, std::uint64_t seq, Json message) {
    // Built member by member: a braced list would copy the message.
    Json payload = Json::object();
    payload["seq"] = seq;
    payload["message"] = std::move(message);
    // Channel 7 arrives as the event "channel:7". It takes the route of any other window event, so
    // it too is dropped when the window is gone.
    emit_to(window, "channel:" + std::to_string(channel), payload);
}

bool HeadlessApp::has_window(std::string_view label) {
    std::lock_guard lock(mutex_);
    return windows_.count(label) > 0;
}

void HeadlessApp::destroy_window(std::string_view label) {
    std::lock_guard lock(mutex_);
    // A label that is not present is ignored, so destroying a window twice does no harm.
    if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
}

void HeadlessApp::focus_window(std::string_view) {}

std::optional<std::string> HeadlessApp::open_url(std::string_view url) {
    std::lock_guard lock(mutex_);
    opened.emplace_back(url);
    return std::nullopt;
}

std::optional<std::string> HeadlessApp::open_path(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    opened.push_back(path.string());
    return std::nullopt;
}

std::optional<std::string> HeadlessApp::reveal_path(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    // The prefix tells a reveal from an open in the shared list: "reveal:/tmp/a" against "/tmp/a".
    opened.push_back("reveal:" + path.string());
    return std::nullopt;
}

std::optional<std::string> HeadlessApp::set_clipboard_text(std::string text) {
    std::lock_guard lock(mutex_);
    clipboard = std::move(text);
    return std::nullopt;
}

DialogService& HeadlessApp::dialogs() {
    std::lock_guard lock(mutex_);
    return *dialogs_;
}

}  // namespace vornalith

// An application without windows or a display: the command-line tool and the tests run commands
// through it. Events go to an optional sink; the desktop services answer as a session without a
// desktop would, and dialogs are answered by a provider that tests can replace.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>

#include "app/app_handle.h"
#include "app/command.h"

namespace vornalith {

class HeadlessApp : public AppHandle {
public:
    // Receives every event and channel message: (window or "" for all, name, payload).
    using EventRecorder = std::function<void(const std::string& window, const std::string& event, const Json& payload)>;

    explicit HeadlessApp(AppPaths paths = AppPaths::from_environment());
    ~HeadlessApp() override { shutdown(); }

    void set_event_sink(EventRecorder sink);
    void set_dialogs(std::shared_ptr<DialogService> dialogs);
    void add_window(const std::string& label);

    // Runs one command and waits for its answer (also for task commands).
    struct Answer {
        bool ok = false;
        Outcome outcome = Outcome::null();
        std::uint64_t channel_messages = 0;
        bool found = true;  // false: no such command
    };
    Answer invoke(const std::string& command, Json args, const std::string& window = "main");
    Answer invoke_raw(const std::string& command, RawRequest raw, const std::string& window = "main");

    void emit_to(std::string_view window, std::string_view event, const Json& payload) override;
    void emit_all(std::string_view event, const Json& payload) override;
    void send_channel_message(std::string_view window, std::uint64_t channel, std::uint64_t seq,
                              Json message) override;
    bool has_window(std::string_view label) override;
    void destroy_window(std::string_view label) override;
    void focus_window(std::string_view label) override;
    std::optional<std::string> open_url(std::string_view url) override;
    std::optional<std::string> open_path(const std::filesystem::path& path) override;
    std::optional<std::string> reveal_path(const std::filesystem::path& path) override;
    std::optional<std::string> set_clipboard_text(std::string text) override;
    DialogService& dialogs() override;

    // What the desktop services were asked to do, for tests.
    std::vector<std::string> opened;
    std::string clipboard;

private:
    Answer invoke_request(const std::string& command, std::variant<Json, RawRequest> payload, const std::string& window);

    std::mutex mutex_;
    EventRecorder sink_;
    std::shared_ptr<DialogService> dialogs_;
    std::set<std::string, std::less<>> windows_{"main"};
};

}  // namespace vornalith

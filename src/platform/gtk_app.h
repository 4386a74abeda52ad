// The desktop application: GtkApplication with the single-instance service, the windows by label,
// the page scheme, and the desktop services commands reach through `AppHandle`.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.h"
#include "app/assets.h"
#include "app/catalogue.h"
#include "app/config/app_config.h"
#include "app/config/window_state.h"
#include "base/byte_buffer.h"

namespace vornalith::platform {

class WebWindow;
class GtkDialogs;

struct RunOptions {
    const EmbeddedAssetTable* page = nullptr;
    // Commands beside the catalogue, granted to the window "main"; only test builds pass any.
    std::vector<CommandSpec> extra_commands;
};

// Builds the application and runs it until its last window is gone; answers the exit status.
int run(int argc, char** argv, RunOptions options);

class GtkApp : public AppHandle {
public:
    // `web_extension_dir`: the folder of the web extension, which WebKit loads into every web process.
    GtkApp(RunOptions options, bool automation, std::filesystem::path web_extension_dir);
    ~GtkApp() override;

    int run(int argc, char** argv);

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

    // Main thread only.
    WebWindow* window(std::string_view label);
    WebWindow& create_window(const config::WindowDefinition& definition, std::string label);
    void forget_window(WebWindow* window);
    void save_window_geometry(const std::string& label, const config::WindowGeometry& geometry);
    std::optional<config::WindowGeometry> saved_geometry(std::string_view label) const;

    // Raw results wait here until the page fetches them (once) over the page scheme; any thread.
    std::string keep_raw_result(ByteBuffer bytes);
    std::optional<ByteBuffer> take_raw_result(std::string_view token);
    // The window whose web view is `view`, or null. Main thread only.
    WebWindow* window_of_view(WebKitWebView* view);

    const EmbeddedAssetTable& page() const { return *options_.page; }
    const CommandSpec* extra_command(std::string_view name) const;
    WebKitWebContext* web_context() const { return context_; }
    GtkApplication* gtk_app() const { return app_; }
    bool automation() const { return automation_; }

private:
    static gint on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
    void start(const std::vector<std::string>& argv, const std::filesystem::path& cwd);
    void create_web_context();
    void apply_color_scheme(bool dark);
    void watch_color_scheme();

    RunOptions options_;
    bool automation_;
    std::filesystem::path web_extension_dir_;
    bool started_ = false;
    GtkApplication* app_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    GDBusConnection* session_bus_ = nullptr;
    guint portal_subscription_ = 0;
    std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
    config::WindowStates window_states_;
    std::unique_ptr<GtkDialogs> dialogs_;
    struct RawResult {
        ByteBuffer bytes;
        gint64 created;  // monotonic microseconds
    };
    std::mutex raw_mutex_;
    std::map<std::string, RawResult, std::less<>> raw_results_;
};

}  // namespace vornalith::platform

/*
 * Runs the desktop program: one GTK application that owns the web windows, the WebKit context, the
 * session bus connection and the dialogs. The first command line sets all of this up and opens the
 * main window; later launches arrive at the same handler and only bring that window forward and
 * pass on their arguments. The window map belongs to the main thread, so events and window
 * requests are posted there. Window labels and raw results have their own locks because other
 * threads use them directly.
 */
#include "platform/gtk_app.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "app/setup.h"
#include "app/shell_hooks.h"
#include "base/program_files.h"
#include "platform/dialogs.h"
#include "platform/ipc_bridge.h"
#include "platform/main_thread.h"
#include "platform/page_scheme.h"
#include "platform/web_rendering.h"
#include "platform/web_window.h"

namespace vornalith::platform {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";

// Labels of the open windows, readable from any thread.
std::mutex g_labels_mutex;
// Kept beside windows_ so that has_window can answer under a lock without going through the main
// thread; create_window and forget_window keep the two in step.
std::set<std::string, std::less<>> g_labels;

// The portal's colour-scheme value: 1 prefers dark, 2 prefers light, 0 has no preference (dark here).
bool scheme_is_dark(GVariant* value) {
    // No value means that no portal answered, which counts as no preference.
    if (!value) return true;
    // Unwraps as many layers as there are: ReadOne's reply needs one step, the older Read's reply
    // two. A doubly wrapped uint32 2 thus still ends as light.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        const bool dark = scheme_is_dark(inner);
        g_variant_unref(inner);
        return dark;
    }
    // Only a uint32 of exactly 2 gives light; another number or another type falls back to dark.
    return !(g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(value) == 2);
}

// Takes ownership of the error and frees it, so the caller must not touch it afterwards. Null is
// accepted.
std::string uri_error(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

int run(int argc, char** argv, RunOptions options) {
    // Without the web extension raw results fail and frames inside the page could reach the bridge:
    // a program moved away from it does not start.
    const std::filesystem::path dir = program_dir();
    const auto extension = find_above(dir, VORNALITH_WEB_EXTENSION);
    if (!extension) {
        std::fprintf(stderr, "Vornalith cannot start: its web extension %s is in no folder above %s.\n",
                     VORNALITH_WEB_EXTENSION, dir.c_str());
        return 1;
    }
    bool automation = false;
    // Starts at 1 to skip the program's own name. The argument stays in argv, so the command-line
    // handler sees it too.
    for (int i = 1; i < argc; ++i) automation = automation || std::strcmp(argv[i], "--automation") == 0;
    // Called before the application object exists, so the choice is made before GTK opens a
    // display or WebKit starts a process.
    prefer_cpu_rendering_without_gpu();
    GtkApp app(std::move(options), automation, extension->parent_path());
    return app.run(argc, argv);
}

GtkApp::GtkApp(RunOptions options, bool automation, std::filesystem::path web_extension_dir)
    : AppHandle(AppPaths::from_environment()),
      options_(std::move(options)),
      automation_(automation),
      web_extension_dir_(std::move(web_extension_dir)),
      dialogs_(std::make_unique<GtkDialogs>(*this)) {
    // Static, because options_.page keeps a pointer to it; with this fallback the pointer is not
    // null after construction.
    static const EmbeddedAssetTable kEmpty{};
    if (!options_.page) options_.page = &kEmpty;
}

// The order matters. Dialogs are answered first, because a task blocked in one could not finish
// during shutdown. Windows go before the web context that their views use. The bus, the context
// and the subscription are checked because a process that merely handed its command line to a
// running instance never created them.
GtkApp::~GtkApp() {
    dialogs_->cancel_pending();
    shutdown();
    windows_.clear();
    if (session_bus_) {
        if (portal_subscription_) g_dbus_connection_signal_unsubscribe(session_bus_, portal_subscription_);
        g_object_unref(session_bus_);
    }
    if (context_) g_object_unref(context_);
    if (app_) g_object_unref(app_);
}

// The main-thread queue is ready before the loop starts and is stopped as soon as it ends. The
// returned status is the one the command-line handler gave, also in a second process, whose
// command line GApplication forwards to the first.
int GtkApp::run(int argc, char** argv) {
    init_main_thread();
    app_ = gtk_application_new(std::string(kAppIdentifier).c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
    const int status = g_application_run(G_APPLICATION(app_), argc, argv);
    stop_main_thread_queue();
    return status;
}

// Runs in the first process for its own launch and for each later one. The steps of the first
// launch depend on their order: colours and web context come before the window, and the saved
// geometries are loaded before a window can ask for them.
gint GtkApp::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    gint argc = 0;
    gchar** args = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> argv(args, args + argc);
    g_strfreev(args);
    // This is the directory of the launching process, which for a second launch is not ours;
    // relative file arguments have to be resolved against it.
    const gchar* cwd_text = g_application_command_line_get_cwd(command_line);
    const std::filesystem::path cwd = cwd_text ? cwd_text : ".";

    if (self->started_) {
        // A second launch: the window comes to the front, then its files are taken in.
        self->focus_window(config::kMainWindow.label);
        if (const auto& hook = shell_hooks().second_launch) hook(*self, argv, cwd);
        return 0;
    }
    // Set before the setup steps, so that no later command line can run them a second time, even
    // if one of them fails.
    self->started_ = true;
    self->watch_color_scheme();
    self->create_web_context();
    if (auto error = setup_core(*self)) {
        std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", error->c_str());
        return 1;
    }
    self->window_states_ = config::load_window_states(self->paths().config_dir / config::kWindowStateFile);
    // The icon installed under the application's identifier, for window managers that show one.
    gtk_window_set_default_icon_name(std::string(kAppIdentifier).c_str());
    self->create_window(config::kMainWindow, std::string(config::kMainWindow.label));
    if (const auto& hook = shell_hooks().launched) hook(*self, argv, cwd);
    return 0;
}

// Must run before the first window is created. The website data manager can only be given at
// construction, so the context is built around it.
void GtkApp::create_web_context() {
    const std::filesystem::path data = paths().data_dir / "webview";
    const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / std::string(kAppIdentifier) / "webview";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager.
    g_object_unref(manager);
    // WebKit reads this when it starts a web process, so it has to be set before anything is
    // loaded in the context.
    webkit_web_context_set_web_extensions_directory(context_, web_extension_dir_.c_str());
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(*this, context_);
    if (!automation_) return;
    // WebKitWebDriver drives the window "main": the session gets the program's identity and its view.
    webkit_web_context_set_automation_allowed(context_, TRUE);
    // Two nested handlers: when a session starts, it gets its application info and a second
    // handler that supplies the view. Both receive the same GtkApp pointer, so the application
    // must outlive the session.
    g_signal_connect(context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
                         webkit_application_info_set_version(info, 0, 4, 0);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                              WebWindow* main = static_cast<GtkApp*>(data)->window(config::kMainWindow.label);
                                              // Hands out the existing main view instead of making
                                              // a new one, and null when that window is gone.
                                              return main ? main->view() : nullptr;
                                          }),
                                          data);
                     }),
                     this);
}

void GtkApp::apply_color_scheme(bool dark) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

// Applies the current preference once and then follows its changes. The two reads block the main
// thread for at most half a second each, so an unresponsive portal delays the first window by
// about a second. The connection stays open for the subscription and for reveal_path.
void GtkApp::watch_color_scheme() {
    // The desktop's preference comes from the settings portal; without one the window stays dark.
    session_bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session_bus_) {
        apply_color_scheme(true);
        return;
    }
    // NO_AUTO_START keeps the call from launching a portal that is not running; it then fails and
    // the dark default applies.
    GVariant* result = g_dbus_connection_call_sync(
        session_bus_, kPortalName, kPortalPath, kPortalSettings, "ReadOne",
        g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
    if (!result) {
        // Portals older than ReadOne answer Read with the value wrapped once more.
        result = g_dbus_connection_call_sync(session_bus_, kPortalName, kPortalPath, kPortalSettings, "Read",
                                             g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                                             G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
    }
    // Both replies are a tuple with one variant; its first child is that variant, still wrapped,
    // which scheme_is_dark accepts.
    GVariant* value = result ? g_variant_get_child_value(result, 0) : nullptr;
    apply_color_scheme(scheme_is_dark(value));
    if (value) g_variant_unref(value);
    if (result) g_variant_unref(result);
    // Subscribed even when both reads failed, so a portal that appears later is still heard. The
    // match on the first argument already limits the signal to the appearance namespace, which is
    // why the callback compares the key only.
    portal_subscription_ = g_dbus_connection_signal_subscribe(
        session_bus_, kPortalName, kPortalSettings, "SettingChanged", kPortalPath, "org.freedesktop.appearance",
        G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
            const gchar* space = nullptr;
            const gchar* key = nullptr;
            GVariant* value = nullptr;
            // The "&s" strings point into parameters and must not be freed; "v" gives a new
            // reference, which is released below.
            g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
            if (std::strcmp(key, "color-scheme") == 0) static_cast<GtkApp*>(data)->apply_color_scheme(scheme_is_dark(value));
            g_variant_unref(value);
        },
        this, nullptr);
}

// For the main thread only, since windows_ has no lock. The pointer is good until forget_window
// releases the window, so it should not be kept across tasks.
WebWindow* GtkApp::window(std::string_view label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

WebWindow& GtkApp::create_window(const config::WindowDefinition& definition, std::string label) {
    // A label names at most one window: asking for it again returns the open one, and the
    // definition is ignored.
    if (WebWindow* existing = window(label)) return *existing;
    {
        std::lock_guard lock(g_labels_mutex);
        // Entered before the window is built, so has_window already answers yes to anything that
        // asks during construction.
        g_labels.insert(label);
    }
    auto created = std::make_unique<WebWindow>(*this, definition, label);
    // The reference stays valid through the move below, which transfers the pointer and not the
    // window.
    WebWindow& ref = *created;
    windows_[label] = std::move(created);
    return ref;
}

// Searches by address, because the caller has the window and not its label. A window that is not
// in the map is ignored.
void GtkApp::forget_window(WebWindow* gone) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second.get() != gone) continue;
        {
            std::lock_guard lock(g_labels_mutex);
            g_labels.erase(it->first);
        }
        // Freed after the signal that reported the destruction has returned.
        std::shared_ptr<WebWindow> later(std::move(it->second));
        // Lookups stop finding the window at once, although the object itself lives on in the
        // queued task.
        windows_.erase(it);
        // The task does nothing but hold a reference; dropping the task is what frees the window.
        post_to_main([later] {});
        return;
    }
}

// Writes the states of all known windows, not just this one. A failed write is only logged, and
// the new geometry still counts for the rest of this run.
void GtkApp::save_window_geometry(const std::string& label, const config::WindowGeometry& geometry) {
    window_states_[label] = geometry;
    if (auto error = config::save_window_states(paths().config_dir / config::kWindowStateFile, window_states_)) {
        std::fprintf(stderr, "window-state: %s\n", error->c_str());
    }
}

std::optional<config::WindowGeometry> GtkApp::saved_geometry(std::string_view label) const {
    auto it = window_states_.find(label);
    if (it == window_states_.end()) return std::nullopt;
    return it->second;
}

// Stores bytes under a random token that take_raw_result later trades back for them. The map is
// shared between threads, hence the lock.
std::string GtkApp::keep_raw_result(ByteBuffer bytes) {
    gchar* uuid = g_uuid_string_random();
    std::string token = uuid;
    g_free(uuid);
    const gint64 now = g_get_monotonic_time();
    std::lock_guard lock(raw_mutex_);
    // A page that went away before fetching leaves its result behind; a minute later it is dropped.
    for (auto it = raw_results_.begin(); it != raw_results_.end();) {
        // Times are monotonic microseconds, so clock changes do not matter. A result kept at
        // second 10 survives a call at second 70, exactly 60 seconds later, and is dropped by one
        // at second 71. Without further calls nothing is dropped.
        it = now - it->second.created > 60 * G_USEC_PER_SEC ? raw_results_.erase(it) : std::next(it);
    }
    raw_results_.emplace(token, RawResult{std::move(bytes), now});
    return token;
}

// A token works once: the entry is removed with its bytes, and a repeated, expired or unknown
// token gives nullopt.
std::optional<ByteBuffer> GtkApp::take_raw_result(std::string_view token) {
    std::lock_guard lock(raw_mutex_);
    auto it = raw_results_.find(token);
    if (it == raw_results_.end()) return std::nullopt;
    ByteBuffer bytes = std::move(it->second.bytes);
    raw_results_.erase(it);
    return bytes;
}

// Walks windows_ without a lock, so it belongs on the main thread; null means that the view is in
// no open window.
WebWindow* GtkApp::window_of_view(WebKitWebView* view) {
    for (auto& [label, window] : windows_) {
        if (window->view() == view) return window.get();
    }
    return nullptr;
}

// The pointer leads into options_.extra_commands, so that list must not change while a caller
// holds it. The first entry with the name wins.
const CommandSpec* GtkApp::extra_command(std::string_view name) const {
    for (const auto& spec : options_.extra_commands) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

void GtkApp::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    // The script is built here, on the caller's thread, so the payload need not outlive the call.
    // The window is looked up only when the task runs; if it has closed by then, the event is
    // dropped silently.
    post_to_main([this, label = std::string(label), script = event_script(event, payload)] {
        if (WebWindow* target = window(label)) target->evaluate(script);
    });
}

void GtkApp::emit_all(std::string_view event, const Json& payload) {
    // Reaches the windows open when the task runs, which may differ from those open at the time of
    // the call.
    post_to_main([this, script = event_script(event, payload)] {
        for (auto& [label, target] : windows_) target->evaluate(script);
    });
}

void GtkApp::send_channel_message(std::string_view label, std::uint64_t channel, std::uint64_t seq, Json message) {
    post_to_main([this, label = std::string(label), script = channel_script(channel, seq, message)] {
        if (WebWindow* target = window(label)) target->evaluate(script);
    });
}

bool GtkApp::has_window(std::string_view label) {
    std::lock_guard lock(g_labels_mutex);
    return g_labels.count(label) > 0;
}

void GtkApp::destroy_window(std::string_view label) {
    // Returns before the window is gone; has_window keeps answering yes until forget_window has
    // removed the label.
    post_to_main([this, label = std::string(label)] {
        if (WebWindow* target = window(label)) target->destroy();
    });
}

void GtkApp::focus_window(std::string_view label) {
    post_to_main([this, label = std::string(label)] {
        if (WebWindow* target = window(label)) target->show_and_focus();
    });
}

std::optional<std::string> GtkApp::open_url(std::string_view url) {
    std::optional<std::string> result;
    // Waiting for the main thread is what allows the closure to capture url and result by
    // reference.
    run_on_main_and_wait([&] {
        GError* error = nullptr;
        GAppLaunchContext* context = g_app_launch_context_new();
        keep_rendering_choice_to_ourselves(context);
        if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), context, &error)) result = uri_error(error);
        g_object_unref(context);
    });
    return result;
}

std::optional<std::string> GtkApp::open_path(const std::filesystem::path& path) {
    GError* error = nullptr;
    // Needs an absolute path: GLib refuses a relative one, and its error text becomes the answer.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) return uri_error(error);
    auto result = open_url(uri);
    g_free(uri);
    return result;
}

// Asks the file manager to show the item selected, on the calling thread and for up to three
// seconds. A failed URI conversion is not reported here but leads to the fallback as well.
std::optional<std::string> GtkApp::reveal_path(const std::filesystem::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri && session_bus_) {
        const gchar* uris[] = {uri, nullptr};
        // The "^as" takes the null-terminated array and the "s" an empty startup id. A reply of
        // any content counts as success.
        GVariant* result = g_dbus_connection_call_sync(
            session_bus_, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
        if (result) {
            g_variant_unref(result);
            g_free(uri);
            return std::nullopt;
        }
    }
    g_free(uri);
    // No file manager answers on the bus: open the containing folder instead.
    return open_path(path.parent_path());
}

std::optional<std::string> GtkApp::set_clipboard_text(std::string text) {
    run_on_main_and_wait([&] {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        // The length is passed explicitly, so the text is not cut by a search for a terminator.
        // GTK makes its own copy, and text may go once the wait ends.
        gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    });
    return std::nullopt;
}

DialogService& GtkApp::dialogs() { return *dialogs_; }

}  // namespace vornalith::platform

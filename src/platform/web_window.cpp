/*
 * Wraps one GTK window and its web view, and links both to the app. The constructor restores the
 * geometry, connects the signals and loads the page; the static handlers then receive the window
 * as their data pointer and drive the rest. Closing goes through request_close, which asks the
 * page first if it listens, and ends in destroy, whose GTK signal makes the app forget the window.
 * Size and position are gathered in geometry_ and written after a short delay. The other paths
 * cover file drops, moving the window by dragging the page, and raw results handed over as memory
 * files.
 */
#include "platform/web_window.h"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>
#include <cstdio>

#include "app/config/navigation.h"
#include "app/shell_hooks.h"
#include "platform/gtk_app.h"
#include "platform/init_scripts.h"
#include "platform/ipc_bridge.h"
#include "platform/main_thread.h"

namespace vornalith::platform {

namespace {

// Asked by the web process for a raw result by its token (see the web extension).
constexpr const char* kRawResultMessage = "vornalith-raw-result";

// Writes `bytes` into the empty file `fd`; large results in a few slices at once, since the time goes
// into allocating the file's pages, which runs on every core.
bool write_parallel(int fd, std::string_view bytes) {
    // The file gets its full length first, so each slice can write at its own offset without
    // regard to the others.
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return false;
    const std::size_t slices = bytes.size() >= (std::size_t{16} << 20) ? 4 : 1;
    // Rounded up so that the slices cover every byte. 16777217 bytes in 4 slices give 4194305
    // each, and the last one is cut by std::min to 4194302. Empty input makes one slice with
    // nothing to write, which succeeds.
    const std::size_t slice = (bytes.size() + slices - 1) / slices;
    std::vector<std::thread> threads;
    // One char per slice, not std::vector<bool>: that packs its flags into shared words, and
    // threads setting neighbouring flags would race.
    std::vector<char> ok(slices, 0);
    for (std::size_t i = 0; i < slices; ++i) {
        threads.emplace_back([&, i] {
            const std::size_t end = std::min(bytes.size(), (i + 1) * slice);
            std::size_t done = i * slice;
            while (done < end) {
                const ssize_t n = ::pwrite(fd, bytes.data() + done, end - done, static_cast<off_t>(done));
                if (n < 0 && errno == EINTR) continue;
                // An error or a write of nothing leaves this slice's flag at 0, which makes the
                // whole call return false after all threads have been joined.
                if (n <= 0) return;
                done += static_cast<std::size_t>(n);
            }
            ok[i] = 1;
        });
    }
    for (auto& thread : threads) thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

// Maps 0..255 to GDK's 0.0..1.0, so 51 becomes 0.2.
GdkRGBA to_gdk(const config::Rgba& color) {
    return GdkRGBA{color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
}

void add_script(WebKitUserContentManager* manager, std::string_view source, WebKitUserContentInjectedFrames frames) {
    // WebKit wants a terminated C string, which a string_view does not promise. The manager keeps
    // its own reference to the script, so ours is dropped below.
    const std::string text(source);
    WebKitUserScript* script = webkit_user_script_new(text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                      nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

WebWindow::WebWindow(GtkApp& app, const config::WindowDefinition& definition, std::string label)
    : app_(app), label_(std::move(label)) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_application(window_, app.gtk_app());
    gtk_window_set_title(window_, std::string(definition.title).c_str());
    gtk_window_set_decorated(window_, definition.decorations);
    gtk_window_set_resizable(window_, definition.resizable);
    GdkGeometry hints{};
    hints.min_width = definition.min_width;
    hints.min_height = definition.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);

    // The window's own colour shows until the page paints.
    char css[96];
    // Alpha is left out here: red 16, green 24, blue 32 give #101820. The web view gets its
    // background, alpha included, through to_gdk further down.
    std::snprintf(css, sizeof css, "window { background-color: #%02X%02X%02X; }", definition.background.red,
                  definition.background.green, definition.background.blue);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    restore_geometry(definition);

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    install_user_content(manager);
    // Only the main window can be driven by automation. The property can be set only at
    // construction, as can the context and the content manager, hence g_object_new.
    const bool automated = app.automation() && label_ == config::kMainWindow.label;
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(), "user-content-manager",
                                         manager, "is-controlled-by-automation", automated, nullptr));
    g_object_unref(manager);

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    const GdkRGBA background = to_gdk(definition.background);
    webkit_web_view_set_background_color(view_, &background);

    // The handlers are connected before the load starts, so the first load events and policy
    // decisions already reach them.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    if (definition.drag_drop) {
        g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data), this);
        g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), this);
    }
    g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);

    // The new view has a floating reference, which the container takes over; from here on the view
    // lives as long as the window widget holds it.
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    const std::string uri = std::string(config::kPageOrigin) + std::string(definition.page);
    webkit_web_view_load_uri(view_, uri.c_str());
    // A definition that is not visible only delays the window: on_load_changed shows it at the
    // first committed load.
    if (definition.visible) show_and_focus();
}

WebWindow::~WebWindow() {
    // Both timers carry a bare pointer to this object, so they must not fire after it is gone.
    if (save_timer_) g_source_remove(save_timer_);
    if (close_timer_) g_source_remove(close_timer_);
    if (close_cancellable_) {
        // A close script still running reports back later with a cancelled error, and its callback
        // then leaves this object alone.
        g_cancellable_cancel(close_cancellable_);
        g_object_unref(close_cancellable_);
    }
    if (drag_context_) g_object_unref(drag_context_);
}

void WebWindow::install_user_content(WebKitUserContentManager* manager) {
    // The host script goes to the top frame only, while the shortcut blocker must also work when
    // the focus is inside a nested frame. Both run at document start, ahead of the page's own
    // scripts.
    add_script(manager, kHostScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    add_script(manager, kShortcutBlockerScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    attach_ipc_bridge(app_, label_, manager);
}

void WebWindow::restore_geometry(const config::WindowDefinition& definition) {
    geometry_.width = definition.width;
    geometry_.height = definition.height;
    // A saved geometry replaces the defaults as a whole, and the minimums are applied afterwards:
    // a saved width of 300 with a minimum of 800 opens at 800.
    if (auto saved = app_.saved_geometry(label_)) geometry_ = *saved;
    geometry_.width = std::max(geometry_.width, definition.min_width);
    geometry_.height = std::max(geometry_.height, definition.min_height);
    gtk_window_set_default_size(window_, geometry_.width, geometry_.height);
    // The position is used only when both coordinates are known; otherwise the window manager
    // places the window. Size and position come before maximizing, so that the window has a normal
    // size to return to.
    if (geometry_.x && geometry_.y) gtk_window_move(window_, *geometry_.x, *geometry_.y);
    if (geometry_.maximized) gtk_window_maximize(window_);
    if (geometry_.fullscreen) gtk_window_fullscreen(window_);
}

// Fire and forget: the script's result and errors are not reported. After destruction the call
// does nothing, since the view is gone.
void WebWindow::evaluate(const std::string& script) {
    if (destroyed_) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Runs the callback before returning if the page has finished loading once; otherwise
// on_load_changed runs it then, in the order queued.
void WebWindow::when_ready(std::function<void()> callback) {
    if (page_ready_) {
        callback();
    } else {
        ready_callbacks_.push_back(std::move(callback));
    }
}

void WebWindow::show_and_focus() {
    if (destroyed_) return;
    // Read before gtk_widget_show, which makes the widget visible and would hide that this is the
    // first showing.
    const bool first_show = !gtk_widget_get_visible(GTK_WIDGET(window_));
    gtk_widget_show(GTK_WIDGET(window_));
    // Window managers (and X without one) may place a new window themselves; the saved spot wins.
    if (first_show && geometry_.x && geometry_.y && !geometry_.maximized) gtk_window_move(window_, *geometry_.x, *geometry_.y);
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
}

// The page is asked only while its process lives and at least one listener for the event is
// registered. Otherwise nobody could answer, and the window closes straight away.
void WebWindow::request_close() {
    auto it = listeners_.find(kCloseRequestedEvent);
    if (page_alive_ && it != listeners_.end() && !it->second.empty()) {
        send_close_request();
        return;
    }
    destroy();
}

void WebWindow::send_close_request() {
    if (destroyed_) return;
    // Repeated requests share one cancellable, so the destructor can cancel all of them together.
    if (!close_cancellable_) close_cancellable_ = g_cancellable_new();
    close_unanswered_ = true;
    const std::string script = event_script(kCloseRequestedEvent, nullptr);
    // The script returns once the page's listener has taken the request; what the page does next
    // (its unsaved-changes question, the close flush) may take as long as the user needs.
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, close_cancellable_,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (value) g_object_unref(value);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            // Cancellation comes from the destructor, so `data` may already be freed and must not
            // be touched. Any other outcome, even a script error, shows that the page's process
            // responded, and the timer then leaves the window open.
            if (!cancelled) static_cast<WebWindow*>(data)->close_unanswered_ = false;
        },
        this);
    // A second request while the timer runs marks the close as unanswered again but does not
    // extend the deadline, which counts from the request that started the timer.
    if (close_timer_) return;
    close_timer_ = g_timeout_add(kCloseAnswerTimeoutMs, +[](gpointer data) -> gboolean {
        auto* self = static_cast<WebWindow*>(data);
        // Cleared first because the source ends with this call, and the destructor must not remove
        // it a second time. After destroy() nothing of `self` is used.
        self->close_timer_ = 0;
        if (self->close_unanswered_) {
            std::fprintf(stderr, "[Window] The page did not take the close request; closing the window.\n");
            self->destroy();
        }
        return G_SOURCE_REMOVE;
    }, this);
}

void WebWindow::destroy() {
    if (destroyed_) return;
    // Saved while the widget still exists and can report its size. gtk_widget_destroy then emits
    // "destroy", and on_destroy sets destroyed_, which turns later calls into no-ops.
    save_geometry_now();
    gtk_widget_destroy(GTK_WIDGET(window_));
}

void WebWindow::listen(const std::string& event, std::uint64_t id) { listeners_[event].insert(id); }

void WebWindow::unlisten(const std::string& event, std::uint64_t id) {
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    it->second.erase(id);
    // Dropping an empty set keeps the map to events that still have listeners.
    if (it->second.empty()) listeners_.erase(it);
}

bool WebWindow::page_is_local() const {
    // The URI is null before anything is loaded, which counts as not local.
    const char* uri = webkit_web_view_get_uri(view_);
    return uri && config::is_allowed_navigation(uri);
}

void WebWindow::toggle_maximize() {
    if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
    } else {
        gtk_window_maximize(window_);
    }
}

// Only arms the drag by noting where the pointer is on the screen; on_motion starts the move once
// the pointer has gone far enough. A plain click thus never turns into a window move.
void WebWindow::start_dragging() {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    drag_pending_ = true;
    drag_x_ = x;
    drag_y_ = y;
}

gboolean WebWindow::on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    if (!self->drag_pending_) return FALSE;
    // The button was let go without a release event reaching the view, so the drag is dropped.
    if (!(event->state & GDK_BUTTON1_MASK)) {
        self->drag_pending_ = false;
        return FALSE;
    }
    constexpr double kThreshold = 4;
    // Either axis is enough. Armed at (100, 100), a pointer at (103, 103) does nothing yet, while
    // (104, 100) starts the move.
    if (std::abs(event->x_root - self->drag_x_) < kThreshold && std::abs(event->y_root - self->drag_y_) < kThreshold) {
        return FALSE;
    }
    self->drag_pending_ = false;
    // From here the window manager moves the window. The flag is cleared first so that further
    // motion does not start a second move.
    gtk_window_begin_move_drag(self->window_, GDK_BUTTON_PRIMARY, static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
    return FALSE;
}

gboolean WebWindow::on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    // FALSE leaves messages with other names to other handlers.
    if (std::string_view(webkit_user_message_get_name(message)) != kRawResultMessage) return FALSE;
    auto* self = static_cast<WebWindow*>(data);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    std::optional<ByteBuffer> bytes;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        bytes = self->app_.take_raw_result(g_variant_get_string(parameters, nullptr));
    }
    // The bytes go over as a memory file that the web process reads: the one they were read into, or
    // a new one for a text built in memory.
    const std::size_t size = bytes ? bytes->size() : 0;
    int fd = -1;
    bool written = false;
    if (bytes && bytes->in_memory_file()) {
        // The buffer hands its descriptor over, so nothing is copied. The size was read beforehand
        // and does not depend on the buffer's state after this.
        fd = bytes->release_memory_file();
        written = true;
    } else if (bytes) {
        fd = memfd_create("vornalith-raw-result", MFD_CLOEXEC);
        written = fd >= 0 && write_parallel(fd, bytes->view());
    }
    WebKitUserMessage* reply = nullptr;
    if (written) {
        // The list owns the descriptor; the message holds its own reference until it is sent.
        GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);
        // The web process accepts only exactly one descriptor with a uint64 size, and reads that
        // many bytes from the file.
        reply = webkit_user_message_new_with_fd_list(kRawResultMessage, g_variant_new_uint64(size), fds);
        g_object_unref(fds);
    } else {
        // No descriptor list took over the file, so it is closed here. The reply without
        // parameters makes the web process call back with null, so the page is not left waiting
        // when the token gave no bytes or the write failed.
        if (fd >= 0) ::close(fd);
        reply = webkit_user_message_new(kRawResultMessage, nullptr);
    }
    webkit_user_message_send_reply(message, reply);
    return TRUE;
}

gboolean WebWindow::on_button_release(GtkWidget*, GdkEventButton*, gpointer data) {
    static_cast<WebWindow*>(data)->drag_pending_ = false;
    return FALSE;
}

void WebWindow::schedule_geometry_save() {
    // A running timer is kept, not restarted, so a long resize is still saved along the way.
    // Events at 0, 100 and 300 ms share the save at 400 ms; one at 450 ms starts a new wait until
    // 850 ms.
    if (save_timer_) return;
    save_timer_ = g_timeout_add(400, +[](gpointer data) -> gboolean {
        auto* self = static_cast<WebWindow*>(data);
        // Cleared before saving, or save_geometry_now would remove the source that is running
        // right now.
        self->save_timer_ = 0;
        self->save_geometry_now();
        return G_SOURCE_REMOVE;
    }, this);
}

void WebWindow::save_geometry_now() {
    // This save covers whatever the pending timer would have written.
    if (save_timer_) {
        g_source_remove(save_timer_);
        save_timer_ = 0;
    }
    capture_geometry();
    app_.save_window_geometry(label_, geometry_);
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
    // Links and scripts that want a new window are refused whatever their target; on_create backs
    // this up by returning no view.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // FALSE leaves the decision to WebKit, which goes ahead. A missing URI or one outside the
    // allowed set is refused below, and this also stops a dropped file from replacing the page.
    if (uri && config::is_allowed_navigation(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean WebWindow::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    // TRUE tells WebKit that the menu is dealt with, so none appears.
    return TRUE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // Shown once the page is on its way: the window's background stands until the page paints.
    if (event == WEBKIT_LOAD_COMMITTED && !self->shown_once_) {
        self->shown_once_ = true;
        self->show_and_focus();
    }
    if (event != WEBKIT_LOAD_FINISHED || self->page_ready_) return;
    self->page_ready_ = true;
    // page_ready_ is already set, so a callback that calls when_ready runs its own at once and
    // does not add to a list being walked. Moving the list out also releases the callbacks after
    // they have run.
    auto callbacks = std::move(self->ready_callbacks_);
    for (auto& callback : callbacks) callback();
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<WebWindow*>(data)->request_close();
    // TRUE stops GTK from destroying the window itself, so the page can be asked first.
    return TRUE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // Set first so that evaluate and show_and_focus do nothing if the hook calls them.
    // forget_window comes last, and `self` is not used after it.
    self->destroyed_ = true;
    if (const auto& hook = shell_hooks().window_destroyed) hook(self->app_, self->label_);
    self->app_.forget_window(self);
}

void WebWindow::capture_geometry() {
    // While the window is maximized or fullscreen, the last normal size and position are kept. A
    // 1200x800 window that is then maximized is saved as 1200x800 plus the flag, and returns to
    // that size when restored.
    if (!gtk_widget_get_visible(GTK_WIDGET(window_)) || geometry_.maximized || geometry_.fullscreen) return;
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(window_, &width, &height);
    gtk_window_get_position(window_, &x, &y);
    geometry_.width = width;
    geometry_.height = height;
    geometry_.x = x;
    geometry_.y = y;
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    self->capture_geometry();
    self->schedule_geometry_save();
    return FALSE;
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // new_window_state holds the full state, not just what changed, so both flags can be set
    // afresh on each event.
    self->geometry_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    self->geometry_.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    self->schedule_geometry_save();
    return FALSE;
}

void WebWindow::on_drag_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                             gpointer self_data) {
    auto* self = static_cast<WebWindow*>(self_data);
    // A different context means a new drag, so what was gathered for the last one is thrown away.
    // Holding a reference keeps the old address from being reused, which would make a new drag
    // look like the old one.
    if (self->drag_context_ != context) {
        if (self->drag_context_) g_object_unref(self->drag_context_);
        self->drag_context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
        self->drag_uris_.clear();
        self->drop_pending_ = false;
    }
    // Null means that this data holds no URIs, and those already gathered stay.
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        self->drag_uris_.assign(uris, uris + g_strv_length(uris));
        g_strfreev(uris);
    }
    // The drop came before its data, so it is delivered now.
    if (self->drop_pending_) self->deliver_drop();
}

// Data and drop can arrive in either order. URIs already received during the drag are delivered at
// once; otherwise drop_pending_ leaves the delivery to on_drag_data.
gboolean WebWindow::on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    if (self->drag_context_ != context) {
        if (self->drag_context_) g_object_unref(self->drag_context_);
        self->drag_context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
        self->drag_uris_.clear();
    }
    if (self->drag_uris_.empty()) {
        self->drop_pending_ = true;
    } else {
        self->deliver_drop();
    }
    // The page still sees its drag events; the navigation a file drop would start is refused.
    return FALSE;
}

void WebWindow::deliver_drop() {
    drop_pending_ = false;
    std::vector<std::filesystem::path> paths;
    for (const auto& uri : drag_uris_) {
        if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    // Emptied so that the same files are not delivered twice; the hook is called only if at least
    // one path is left.
    drag_uris_.clear();
    const auto& hook = shell_hooks().files_dropped;
    if (!paths.empty() && hook) hook(app_, label_, std::move(paths));
}

// The page itself asked to close, so it is not sent a close request in return.
void WebWindow::on_view_close(WebKitWebView*, gpointer data) { static_cast<WebWindow*>(data)->destroy(); }

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    // A page that is gone cannot answer a close request.
    static_cast<WebWindow*>(data)->page_alive_ = false;
}

}  // namespace vornalith::platform

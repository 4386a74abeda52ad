// One window of the program: an undecorated GtkWindow holding the web view that shows the embedded
// page, with the view's policies (navigation, new windows, context menu, drops), the IPC bridge,
// the close flow and the geometry that is saved and restored.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/config/app_config.h"
#include "app/config/window_state.h"

namespace vornalith::platform {

class GtkApp;

// The event the page hears when the user asks to close its window; a page that listens to it
// decides (it calls `prepare_close`, which destroys the window); without a listener the window closes.
inline constexpr const char* kCloseRequestedEvent = "window://close-requested";

class WebWindow {
public:
    WebWindow(GtkApp& app, const config::WindowDefinition& definition, std::string label);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const { return label_; }
    GtkWindow* gtk_window() const { return window_; }
    WebKitWebView* view() const { return view_; }

    // Runs `script` in the page's main frame; never waits.
    void evaluate(const std::string& script);
    // Calls back once the page has finished its first load (at once when it has).
    void when_ready(std::function<void()> callback);

    void show_and_focus();
    // The user's request to close: asks the page when it listens, else destroys the window.
    void request_close();
    // As long as the close flush waits for the page's text.
    static constexpr guint kCloseAnswerTimeoutMs = 3000;
    void destroy();

    // Event subscriptions of the page, by event name with their numbers.
    void listen(const std::string& event, std::uint64_t id);
    void unlisten(const std::string& event, std::uint64_t id);

    // Whether the request came from the page of the app's own origin (the main frame's address).
    bool page_is_local() const;

    void toggle_maximize();
    void start_dragging();

private:
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);
    static void on_destroy(GtkWidget*, gpointer);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer);
    static void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
    static void on_view_close(WebKitWebView*, gpointer);
    static gboolean on_motion(GtkWidget*, GdkEventMotion*, gpointer);
    static gboolean on_user_message(WebKitWebView*, WebKitUserMessage*, gpointer);
    static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);

    void install_user_content(WebKitUserContentManager* manager);
    void restore_geometry(const config::WindowDefinition& definition);
    void schedule_geometry_save();
    void save_geometry_now();
    // Takes the current size and position unless the window is maximized, full screen or hidden.
    void capture_geometry();
    void deliver_drop();

    void send_close_request();

    GtkApp& app_;
    std::string label_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool page_ready_ = false;
    bool shown_once_ = false;
    bool page_alive_ = true;
    bool destroyed_ = false;
    std::vector<std::function<void()>> ready_callbacks_;
    std::map<std::string, std::set<std::uint64_t>> listeners_;
    config::WindowGeometry geometry_;
    guint save_timer_ = 0;
    // A close request the page has not yet taken: a page that never runs it (hung) cannot keep the
    // window open longer than the close flush would wait.
    guint close_timer_ = 0;
    bool close_unanswered_ = false;
    GCancellable* close_cancellable_ = nullptr;
    GdkDragContext* drag_context_ = nullptr;
    std::vector<std::string> drag_uris_;
    bool drop_pending_ = false;  // dropped before its data arrived
    // The page asked to move the window on a press: the move starts once the pointer moves, so a
    // double press still reaches the page.
    bool drag_pending_ = false;
    double drag_x_ = 0, drag_y_ = 0;
};

}  // namespace vornalith::platform

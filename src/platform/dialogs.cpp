/*
 * Shows GTK file choosers and question boxes for tasks that run on other threads. A call registers
 * a one-time answer, posts a closure that builds the dialog on the main thread, and blocks on the
 * answer's future. The dialog's response handler fulfils it, or cancel_pending does at shutdown.
 * The three pick functions differ only in the ChooserSpec they hand to choose.
 */
#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <future>

#include "platform/gtk_app.h"
#include "platform/main_thread.h"
#include "platform/web_window.h"

namespace vornalith::platform {

namespace {

// Looked up on the main thread when the dialog is built, since the window may have gone after the
// request was posted; the dialog then opens without a parent.
GtkWindow* parent_of(GtkApp& app, std::string_view label) {
    WebWindow* window = app.window(label);
    return window ? window->gtk_window() : nullptr;
}

// The dialog layer's own title when the command gives none.
const char* default_title(GtkFileChooserAction action) {
    switch (action) {
        case GTK_FILE_CHOOSER_ACTION_SAVE: return "Save File";
        case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER: return "Select Folder";
        default: return "Open File";
    }
}

using PathAnswer = std::optional<std::filesystem::path>;

}  // namespace

// Must not be called on the main thread: get() at the end would block the very loop that has to
// run the dialog. An empty result stands for a cancelled dialog as well as for one closed without
// a usable file.
std::optional<std::filesystem::path> GtkDialogs::choose(std::string_view window_label, ChooserSpec spec) {
    auto answer = pending_answer<PathAnswer>(std::nullopt);
    auto chosen = answer->promise.get_future();
    // The string_view may not outlive the wait for the main thread, so the closure gets its own
    // copy.
    const std::string label(window_label);
    post_to_main([this, label, spec = std::move(spec), answer] {
        const auto action = static_cast<GtkFileChooserAction>(spec.action);
        const char* title = spec.title.empty() ? default_title(action) : spec.title.c_str();
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, parent_of(app_, label), action, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
            if (!spec.file_name.empty()) gtk_file_chooser_set_current_name(files, spec.file_name.c_str());
        }
        // The folder is optional; without it GTK chooses where the dialog starts.
        if (spec.folder) gtk_file_chooser_set_current_folder(files, spec.folder->c_str());
        for (const auto& filter : spec.filters) {
            // A new filter has a floating reference, which the chooser takes over when it is
            // added, so nothing is released here.
            GtkFileFilter* gtk_filter = gtk_file_filter_new();
            gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
            for (const auto& pattern : filter.patterns) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
            gtk_file_chooser_add_filter(files, gtk_filter);
        }
        // The signal carries a raw pointer, so the shared answer is boxed on the heap. The handler
        // only borrows the box; the destroy notifier below deletes it once the connection is gone,
        // whether or not a response ever came.
        auto* pending = new std::shared_ptr<OnceAnswer<PathAnswer>>(answer);
        g_signal_connect_data(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                                  auto& answer = *static_cast<std::shared_ptr<OnceAnswer<PathAnswer>>*>(data);
                                  PathAnswer path;
                                  if (response == GTK_RESPONSE_ACCEPT) {
                                      // GTK returns null for a choice that has no local path; the
                                      // answer then stays empty, as after a cancel.
                                      if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                                          path = name;
                                          g_free(name);
                                      }
                                  }
                                  answer->set(std::move(path));
                                  // A native chooser is not a widget that GTK owns, so the
                                  // reference from its creation is dropped here. Signal emission
                                  // holds its own reference until the handler returns.
                                  g_object_unref(dialog);
                              }),
                              pending,
                              [](gpointer data, GClosure*) {
                                  delete static_cast<std::shared_ptr<OnceAnswer<PathAnswer>>*>(data);
                              },
                              GConnectFlags(0));
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    return chosen.get();
}

std::optional<std::filesystem::path> GtkDialogs::pick_file(std::string_view window, const OpenDialogOptions& options) {
    return choose(window, {GTK_FILE_CHOOSER_ACTION_OPEN, options.title, options.folder, {}, options.filters});
}

std::optional<std::filesystem::path> GtkDialogs::pick_save_file(std::string_view window, const SaveDialogOptions& options) {
    return choose(window, {GTK_FILE_CHOOSER_ACTION_SAVE, options.title, options.folder, options.file_name, options.filters});
}

std::optional<std::filesystem::path> GtkDialogs::pick_folder(std::string_view window, const OpenDialogOptions& options) {
    return choose(window, {GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, options.title, options.folder, {}, options.filters});
}

// Blocks like choose and has the same ban on the main thread. Only the accept button gives true;
// the cancel button, closing the box and cancel_pending give false.
bool GtkDialogs::confirm(std::string_view window_label, const ConfirmOptions& options) {
    auto answer = pending_answer<bool>(false);
    auto decided = answer->promise.get_future();
    post_to_main([this, label = std::string(window_label), options, answer] {
        // The message is passed as an argument to "%s", so percent signs in it are shown and not
        // read as a format.
        GtkWidget* dialog = gtk_message_dialog_new(parent_of(app_, label), GTK_DIALOG_MODAL,
                                                   options.warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_QUESTION,
                                                   GTK_BUTTONS_NONE, "%s", options.message.c_str());
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), options.cancel_label.c_str(), GTK_RESPONSE_CANCEL,
                               options.accept_label.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
        // Enter pressed without thought therefore declines.
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
        auto* pending = new std::shared_ptr<OnceAnswer<bool>>(answer);
        g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                                  (*static_cast<std::shared_ptr<OnceAnswer<bool>>*>(data))->set(response == GTK_RESPONSE_ACCEPT);
                                  gtk_widget_destroy(GTK_WIDGET(dialog));
                              }),
                              pending,
                              [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<OnceAnswer<bool>>*>(data); },
                              GConnectFlags(0));
        gtk_widget_show(dialog);
    });
    return decided.get();
}

void GtkDialogs::cancel_pending() {
    std::vector<std::weak_ptr<Cancellable>> pending;
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the swap: a concurrent pending_answer either lands in the
        // list taken here or sees closed_ and is cancelled at once, so no caller is left waiting.
        closed_ = true;
        pending.swap(pending_);
    }
    for (const auto& weak : pending) {
        // The list holds weak references, so finished dialogs are skipped. For one whose answer is
        // already set, the done flag turns cancel into a no-op.
        if (auto answer = weak.lock()) answer->cancel();
    }
}

}  // namespace vornalith::platform

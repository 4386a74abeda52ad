#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <future>

#include "platform/gtk_app.h"
#include "platform/main_thread.h"
#include "platform/web_window.h"

namespace vornalith::platform {

namespace {

GtkWindow* parent_of(GtkApp& app, std::string_view label) {
    WebWindow* window = app.window(label);
    return window ? window->gtk_window() : nullptr;
}

}  // namespace

std::optional<std::filesystem::path> GtkDialogs::choose(std::string_view window_label, ChooserSpec spec) {
    auto answer = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
    auto chosen = answer->get_future();
    const std::string label(window_label);
    post_to_main([this, label, spec = std::move(spec), answer] {
        const auto action = static_cast<GtkFileChooserAction>(spec.action);
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(spec.title.c_str(), parent_of(app_, label), action,
                                                                    nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
            if (!spec.file_name.empty()) gtk_file_chooser_set_current_name(files, spec.file_name.c_str());
        }
        if (spec.folder) gtk_file_chooser_set_current_folder(files, spec.folder->c_str());
        for (const auto& filter : spec.filters) {
            GtkFileFilter* gtk_filter = gtk_file_filter_new();
            gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
            for (const auto& pattern : filter.patterns) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
            gtk_file_chooser_add_filter(files, gtk_filter);
        }
        auto* pending = new std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>(answer);
        g_signal_connect_data(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                                  auto& answer = *static_cast<std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>*>(data);
                                  std::optional<std::filesystem::path> path;
                                  if (response == GTK_RESPONSE_ACCEPT) {
                                      if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                                          path = name;
                                          g_free(name);
                                      }
                                  }
                                  answer->set_value(std::move(path));
                                  g_object_unref(dialog);
                              }),
                              pending,
                              [](gpointer data, GClosure*) {
                                  delete static_cast<std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>*>(data);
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

bool GtkDialogs::confirm(std::string_view window_label, std::string_view title, std::string_view message) {
    auto answer = std::make_shared<std::promise<bool>>();
    auto decided = answer->get_future();
    post_to_main([this, label = std::string(window_label), title = std::string(title), message = std::string(message),
                  answer] {
        GtkWidget* dialog = gtk_message_dialog_new(parent_of(app_, label), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                                   GTK_BUTTONS_YES_NO, "%s", message.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        auto* pending = new std::shared_ptr<std::promise<bool>>(answer);
        g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                                  (*static_cast<std::shared_ptr<std::promise<bool>>*>(data))->set_value(response == GTK_RESPONSE_YES);
                                  gtk_widget_destroy(GTK_WIDGET(dialog));
                              }),
                              pending,
                              [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::promise<bool>>*>(data); },
                              GConnectFlags(0));
        gtk_widget_show(dialog);
    });
    return decided.get();
}

}  // namespace vornalith::platform

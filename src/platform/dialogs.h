// Native file and question dialogs, modal to the calling window. Each call blocks the calling
// task's thread while the dialog runs on the main thread.
#pragma once

#include "app/app_handle.h"

namespace vornalith::platform {

class GtkApp;

class GtkDialogs : public DialogService {
public:
    explicit GtkDialogs(GtkApp& app) : app_(app) {}

    std::optional<std::filesystem::path> pick_file(std::string_view window, const OpenDialogOptions& options) override;
    std::optional<std::filesystem::path> pick_save_file(std::string_view window, const SaveDialogOptions& options) override;
    std::optional<std::filesystem::path> pick_folder(std::string_view window, const OpenDialogOptions& options) override;
    bool confirm(std::string_view window, std::string_view title, std::string_view message) override;

private:
    struct ChooserSpec {
        int action;  // GtkFileChooserAction
        std::string title;
        std::optional<std::filesystem::path> folder;
        std::string file_name;
        std::vector<FileFilter> filters;
    };
    std::optional<std::filesystem::path> choose(std::string_view window, ChooserSpec spec);

    GtkApp& app_;
};

}  // namespace vornalith::platform

// Native file and question dialogs, modal to the calling window. Each call blocks the calling
// task's thread while the dialog runs on the main thread.
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app_handle.h"

namespace vornalith::platform {

class GtkApp;

class GtkDialogs : public DialogService {
public:
    explicit GtkDialogs(GtkApp& app) : app_(app) {}

    std::optional<std::filesystem::path> pick_file(std::string_view window, const OpenDialogOptions& options) override;
    std::optional<std::filesystem::path> pick_save_file(std::string_view window, const SaveDialogOptions& options) override;
    std::optional<std::filesystem::path> pick_folder(std::string_view window, const OpenDialogOptions& options) override;
    bool confirm(std::string_view window, const ConfirmOptions& options) override;

    // Answers every dialog still open, and every later one, as cancelled: once the main loop has
    // ended nobody can, and the tasks waiting for them would keep the process alive.
    void cancel_pending();

private:
    struct Cancellable {
        virtual ~Cancellable() = default;
        virtual void cancel() = 0;
    };
    // An answer given once: by the dialog, or as cancelled at shutdown, whichever comes first.
    template <class T>
    struct OnceAnswer : Cancellable {
        explicit OnceAnswer(T cancelled) : cancelled(std::move(cancelled)) {}
        void set(T value) {
            if (!done.exchange(true)) promise.set_value(std::move(value));
        }
        void cancel() override { set(cancelled); }
        std::promise<T> promise;
        std::atomic<bool> done{false};
        T cancelled;
    };
    template <class T>
    std::shared_ptr<OnceAnswer<T>> pending_answer(T cancelled) {
        auto answer = std::make_shared<OnceAnswer<T>>(std::move(cancelled));
        std::lock_guard lock(mutex_);
        if (closed_) {
            answer->cancel();
            return answer;
        }
        std::erase_if(pending_, [](const auto& weak) { return weak.expired(); });
        pending_.push_back(answer);
        return answer;
    }

    struct ChooserSpec {
        int action;  // GtkFileChooserAction
        std::string title;
        std::optional<std::filesystem::path> folder;
        std::string file_name;
        std::vector<FileFilter> filters;
    };
    std::optional<std::filesystem::path> choose(std::string_view window, ChooserSpec spec);

    GtkApp& app_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<Cancellable>> pending_;
    bool closed_ = false;
};

}  // namespace vornalith::platform

// The running preview render of each window, keyed by window label, with a process-wide request
// counter: a new render of a window cancels the window's running one, and a finished render removes
// the entry only while it is still its own. Each window also has the image budget of its latest
// render. The lock is held for map updates only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "markdown/image.h"

namespace vornalith {

class MarkdownPreviewState {
public:
    struct Render {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::uint64_t number = 0;
    };

    // Registers a render of the window with a fresh flag and number and a fresh image budget; the
    // window's previous render is cancelled.
    Render begin(std::string_view window);
    // Removes the window's entry when it still belongs to render `number`.
    void finish(std::string_view window, std::uint64_t number);
    // Removes the window's entry, sets its flag and drops the window's image budget.
    void cancel(std::string_view window);
    // The budget that the images of the window's latest render share.
    std::shared_ptr<markdown::ImageBudget> image_budget(std::string_view window);
    bool is_running(std::string_view window) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Render> renders_;
    std::unordered_map<std::string, std::shared_ptr<markdown::ImageBudget>> budgets_;
    std::atomic<std::uint64_t> counter_{1};
};

}  // namespace vornalith

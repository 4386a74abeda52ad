/*
 * Tracks which preview render is current for each window and stops the one it replaces. Starting a
 * render swaps the window's entry and budget under one lock. The render learns of its cancellation
 * through the shared atomic flag, which outlives the map entry.
 */
#include "markdown/preview_state.h"

namespace vornalith {

MarkdownPreviewState::Render MarkdownPreviewState::begin(std::string_view window) {
    Render render{std::make_shared<std::atomic<bool>>(false), counter_.fetch_add(1)};
    std::lock_guard lock(mutex_);
    auto [entry, inserted] = renders_.try_emplace(std::string(window), render);
    if (!inserted) {
        entry->second.cancel->store(true);
        entry->second = render;
    }
    budgets_[std::string(window)] = std::make_shared<markdown::ImageBudget>();
    return render;
}

void MarkdownPreviewState::finish(std::string_view window, std::uint64_t number) {
    std::lock_guard lock(mutex_);
    const auto entry = renders_.find(std::string(window));
    // When render 2 has replaced render 1, finish(1) finds number 2 here and leaves the newer
    // entry alone.
    if (entry != renders_.end() && entry->second.number == number) renders_.erase(entry);
}

void MarkdownPreviewState::cancel(std::string_view window) {
    std::lock_guard lock(mutex_);
    const auto entry = renders_.find(std::string(window));
    if (entry != renders_.end()) {
        entry->second.cancel->store(true);
        renders_.erase(entry);
    }
    budgets_.erase(std::string(window));
}

std::shared_ptr<markdown::ImageBudget> MarkdownPreviewState::image_budget(std::string_view window) {
    std::lock_guard lock(mutex_);
    auto& budget = budgets_[std::string(window)];
    // The slot is empty before the first render and after a cancel; later image requests then
    // share this new budget.
    if (!budget) budget = std::make_shared<markdown::ImageBudget>();
    return budget;
}

bool MarkdownPreviewState::is_running(std::string_view window) const {
    std::lock_guard lock(mutex_);
    return renders_.count(std::string(window)) > 0;
}

}  // namespace vornalith

/*
 * One mutex guards both maps, so a cancel and a registration racing for the same number always
 * meet: the cancel finds the running flag, or the registration finds the remembered cancel.
 */
#include "transform/transform_registry.h"

#include <algorithm>

namespace vornalith {

namespace {

// Early cancels kept per window; a page sends at most one per run it shows.
constexpr std::size_t kEarlyCancelLimit = 8;

}  // namespace

TransformRegistry::Flag TransformRegistry::register_request(const std::string& window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    WindowHistory& history = windows_[window];
    // Erasing uses the cancel up, so a later registration under the same number starts
    // uncancelled.
    const bool overtaken = history.early_cancels.erase(request_id) > 0;
    history.highest_started = std::max(history.highest_started, request_id);
    auto flag = std::make_shared<std::atomic<bool>>(overtaken);
    running_[{window, request_id}] = flag;
    return flag;
}

void TransformRegistry::cancel(const std::string& window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    if (auto it = running_.find({window, request_id}); it != running_.end()) {
        it->second->store(true, std::memory_order_relaxed);
        return;
    }
    WindowHistory& history = windows_[window];
    // With highest_started at 5, a cancel for 4 is dropped and one for 7 is kept.
    if (request_id <= history.highest_started) return;  // finished, or never to come
    history.early_cancels.insert(request_id);
    // The set is ordered, so the lowest number goes first: with 3 to 10 held, adding 11 drops 3.
    if (history.early_cancels.size() > kEarlyCancelLimit) history.early_cancels.erase(history.early_cancels.begin());
}

void TransformRegistry::unregister(const std::string& window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    running_.erase({window, request_id});
}

std::size_t TransformRegistry::size() const {
    std::lock_guard lock(mutex_);
    return running_.size();
}

}  // namespace vornalith

#include "transform/transform_registry.h"

namespace vornalith {

TransformRegistry::Flag TransformRegistry::register_request(const std::string& window, std::uint64_t request_id) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    running_[{window, request_id}] = flag;
    return flag;
}

void TransformRegistry::cancel(const std::string& window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    if (auto it = running_.find({window, request_id}); it != running_.end()) {
        it->second->store(true, std::memory_order_relaxed);
    }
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

/*
 * Serializes the writers of one document in two steps: a coordinator looks up the shared lock for
 * a key, and that lock then admits its callers by ticket. Waiting happens on the lock's own mutex,
 * so a queue on one document does not hold up lookups for another. The caller must keep the handle
 * for as long as it holds or awaits the lock, because the map alone does not keep it alive.
 */
#include "documents/save_coordinator.h"

#include <functional>

#include "base/path_rules.h"

namespace vornalith {

void SaveLock::lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    // With serving_ at 3 and next_ticket_ at 5, a new caller takes ticket 5 and wakes for good
    // after two unlocks.
    turn_.wait(guard, [&] { return serving_ == ticket; });
}

bool SaveLock::try_lock() {
    std::lock_guard guard(mutex_);
    // Equal counters mean that nobody holds or awaits the lock, so a try cannot overtake a waiter.
    if (serving_ != next_ticket_) return false;
    ++next_ticket_;
    return true;
}

void SaveLock::unlock() {
    {
        std::lock_guard guard(mutex_);
        ++serving_;
    }
    // Every waiter checks whether its ticket came up; only the next one proceeds.
    turn_.notify_all();
}

std::uint64_t SaveLock::queued() {
    std::lock_guard guard(mutex_);
    return next_ticket_ - serving_;
}

std::size_t SaveCoordinator::KeyHash::operator()(const SaveKey& key) const {
    if (key.kind == SaveKey::Kind::Untitled) return std::hash<std::string>{}(key.label) * 2 + 1;
    return PathHash{}(key.path) * 2;
}

bool SaveCoordinator::KeyEqual::operator()(const SaveKey& a, const SaveKey& b) const {
    if (a.kind != b.kind) return false;
    return a.kind == SaveKey::Kind::Untitled ? a.label == b.label : paths_equal(a.path, b.path);
}

SaveLockHandle SaveCoordinator::save_lock_for(SaveKey key) {
    std::lock_guard guard(mutex_);
    std::erase_if(locks_, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = locks_.find(key); it != locks_.end()) {
        // The last handle can be dropped on another thread after the pruning above, since that
        // needs no coordinator mutex. The entry is then dead, and insert_or_assign replaces it
        // where a plain insert would leave it.
        if (auto lock = it->second.lock()) return lock;
    }
    auto lock = std::make_shared<SaveLock>();
    locks_.insert_or_assign(std::move(key), lock);
    return lock;
}

SaveLockHandle SaveCoordinator::save_lock_for_path(const std::filesystem::path& path) {
    return save_lock_for(SaveKey::for_path(path));
}

SaveLockHandle SaveCoordinator::save_lock_for_untitled(std::string_view window_label) {
    return save_lock_for(SaveKey::for_untitled(std::string(window_label)));
}

std::size_t SaveCoordinator::entry_count() const {
    std::lock_guard guard(mutex_);
    return locks_.size();
}

}  // namespace vornalith

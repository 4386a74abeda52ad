// One save lock per document, so that writes of one document happen one after the other while
// different documents are written in parallel. Tasks and the autosave thread both block on the
// lock; waiters are admitted in the order in which they began to wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vornalith {

// A document's path, or the label of the window whose untitled buffer has no file yet. Paths are
// compared as paths (see `paths_equal`); a path key never equals an untitled key.
struct SaveKey {
    enum class Kind { Path, Untitled };
    Kind kind = Kind::Path;
    std::filesystem::path path;  // Kind::Path
    std::string label;           // Kind::Untitled

    static SaveKey for_path(std::filesystem::path path) { return {Kind::Path, std::move(path), {}}; }
    static SaveKey for_untitled(std::string label) { return {Kind::Untitled, {}, std::move(label)}; }
};

// A FIFO mutex: `lock` takes a ticket and waits for its turn. Meets the Lockable requirements,
// so `std::unique_lock<SaveLock>` is the guard.
class SaveLock {
public:
    void lock();
    bool try_lock();
    void unlock();
    // Writers holding or waiting for the lock.
    std::uint64_t queued();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ticket_ = 0;
    std::uint64_t serving_ = 0;
};

using SaveLockHandle = std::shared_ptr<SaveLock>;
using SaveGuard = std::unique_lock<SaveLock>;

// Shared state object `saveCoordinator`. The map holds weak references: a lock lives while some
// writer holds its handle, and dead entries are pruned on every call.
class SaveCoordinator {
public:
    SaveLockHandle save_lock_for(SaveKey key);
    SaveLockHandle save_lock_for_path(const std::filesystem::path& path);
    SaveLockHandle save_lock_for_untitled(std::string_view window_label);

    // Entries in the map, dead ones included (they go on the next call).
    std::size_t entry_count() const;

private:
    struct KeyHash {
        std::size_t operator()(const SaveKey& key) const;
    };
    struct KeyEqual {
        bool operator()(const SaveKey& a, const SaveKey& b) const;
    };

    mutable std::mutex mutex_;
    std::unordered_map<SaveKey, std::weak_ptr<SaveLock>, KeyHash, KeyEqual> locks_;
};

}  // namespace vornalith

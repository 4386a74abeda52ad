/*
 * The map and the caller of `begin` share ownership of a flag, so it stays valid after its entry
 * is gone. One mutex guards the map, and cancelling only sets the flag without waiting for the
 * read to stop.
 */
#include "documents/file_read_cancellations.h"

namespace vornalith {

FileReadCancellations::Flag FileReadCancellations::begin(std::string_view window, std::uint64_t request_id) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    auto it = reads_.find(window);
    if (it != reads_.end()) {
        it->second.flag->store(true, std::memory_order_release);
        it->second = Entry{flag, request_id};
    } else {
        reads_.emplace(std::string(window), Entry{flag, request_id});
    }
    return flag;
}

void FileReadCancellations::finish(std::string_view window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    auto it = reads_.find(window);
    // If read 2 has replaced read 1, a late finish for 1 finds 2 here and leaves it cancellable.
    if (it != reads_.end() && it->second.request_id == request_id) reads_.erase(it);
}

void FileReadCancellations::cancel(std::string_view window) {
    std::lock_guard lock(mutex_);
    auto it = reads_.find(window);
    if (it == reads_.end()) return;
    it->second.flag->store(true, std::memory_order_release);
    reads_.erase(it);
}

bool FileReadCancellations::has_read(std::string_view window) const {
    std::lock_guard lock(mutex_);
    return reads_.find(window) != reads_.end();
}

}  // namespace vornalith

// The running transformations: a cancellation flag per request, keyed by the calling window and the
// page's request number, since every window numbers its requests from 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace vornalith {

class TransformRegistry {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // A new flag (false) stored under the key; an older entry's flag is dropped, its run goes on.
    Flag register_request(const std::string& window, std::uint64_t request_id);
    // Sets the stored flag, if any; the entry stays.
    void cancel(const std::string& window, std::uint64_t request_id);
    // Removes the entry under the key, whichever flag it holds.
    void unregister(const std::string& window, std::uint64_t request_id);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::uint64_t>, Flag> running_;
};

}  // namespace vornalith

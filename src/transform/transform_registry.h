// The running transformations: a cancellation flag per request, keyed by the calling window and the
// page's request number, since every window numbers its requests from 1.
//
// A cancel can overtake its own request: a large text is still being read when the page's cancel
// arrives. Such a cancel, for a number above any the window has started, is kept (a few per
// window) and the request starts cancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace vornalith {

class TransformRegistry {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // A new flag stored under the key, set when a cancel overtook the request; an older entry's
    // flag is dropped, its run goes on.
    Flag register_request(const std::string& window, std::uint64_t request_id);
    // Sets the stored flag, if any; the entry stays. A number the window has not started yet is
    // remembered for its start.
    void cancel(const std::string& window, std::uint64_t request_id);
    // Removes the entry under the key, whichever flag it holds.
    void unregister(const std::string& window, std::uint64_t request_id);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    struct WindowHistory {
        std::uint64_t highest_started = 0;
        std::set<std::uint64_t> early_cancels;
    };
    std::map<std::pair<std::string, std::uint64_t>, Flag> running_;
    std::map<std::string, WindowHistory, std::less<>> windows_;
};

}  // namespace vornalith

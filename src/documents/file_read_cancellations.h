// Shared state object `cancellations`: the cancel flag of each window's running file read. A window
// runs one read at a time; a newer read cancels the older one, and a finished read removes only
// its own registration.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vornalith {

class FileReadCancellations {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // Registers the window's new read, setting the flag of the read it replaces.
    Flag begin(std::string_view window, std::uint64_t request_id);
    // Removes the window's entry when it still belongs to `request_id`.
    void finish(std::string_view window, std::uint64_t request_id);
    // Cancels and removes the window's read, if any.
    void cancel(std::string_view window);

    bool has_read(std::string_view window) const;

private:
    struct Entry {
        Flag flag;
        std::uint64_t request_id;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> reads_;
};

}  // namespace vornalith

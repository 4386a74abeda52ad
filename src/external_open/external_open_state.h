// Files opened from outside (launch arguments, a second launch, drops): the queue of dropped batches
// and the results waiting for the page.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vornalith {

struct ExternalOpenRequest {
    nlohmann::ordered_json document;  // a DocumentDescriptor, or null
    std::uint64_t requested_count = 0;
    std::uint64_t accepted_count = 0;
    std::uint64_t newly_tracked_count = 0;
    std::uint64_t skipped_count = 0;

    nlohmann::ordered_json to_json() const;
};

// Later results add their counts; a later document replaces the earlier one.
ExternalOpenRequest merge_external_open_requests(std::vector<ExternalOpenRequest> results);

struct DroppedBatch {
    std::string window;
    std::vector<std::filesystem::path> paths;
};

class ExternalOpenState {
public:
    // Appends a dropped batch; answers true when the caller must start the queue task.
    bool push_drop(DroppedBatch batch);
    // The oldest dropped batch; when there is none, clears the processing flag under the same lock.
    std::optional<DroppedBatch> pop_drop();

    void push_result(ExternalOpenRequest result);
    std::vector<ExternalOpenRequest> take_results();

private:
    std::mutex drop_mutex_;
    std::deque<DroppedBatch> drops_;
    bool processing_ = false;

    std::mutex result_mutex_;
    std::vector<ExternalOpenRequest> results_;
};

}  // namespace vornalith

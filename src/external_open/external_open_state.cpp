/*
 * Holds two independent queues, each under its own mutex: dropped batches on their way to
 * processing, and finished results until they are collected. The processing flag keeps the drop
 * queue to one consumer: the push that finds it clear has to start a task, and that task must pop
 * until it gets nothing.
 */
#include "external_open/external_open_state.h"

#include <utility>

namespace vornalith {

nlohmann::ordered_json ExternalOpenRequest::to_json() const {
    nlohmann::ordered_json out;
    out["document"] = document;
    out["requestedCount"] = requested_count;
    out["acceptedCount"] = accepted_count;
    out["newlyTrackedCount"] = newly_tracked_count;
    out["skippedCount"] = skipped_count;
    return out;
}

// Needs at least one result, since the first one is the starting value of the merge.
ExternalOpenRequest merge_external_open_requests(std::vector<ExternalOpenRequest> results) {
    ExternalOpenRequest merged = std::move(results.front());
    for (std::size_t i = 1; i < results.size(); ++i) {
        ExternalOpenRequest& next = results[i];
        merged.requested_count += next.requested_count;
        merged.accepted_count += next.accepted_count;
        merged.newly_tracked_count += next.newly_tracked_count;
        merged.skipped_count += next.skipped_count;
        // A later result without a document keeps the earlier one, so a failed batch does not hide
        // a file that was opened.
        if (!next.document.is_null()) merged.document = std::move(next.document);
    }
    return merged;
}

bool ExternalOpenState::push_drop(DroppedBatch batch) {
    std::lock_guard lock(drop_mutex_);
    drops_.push_back(std::move(batch));
    if (processing_) return false;
    processing_ = true;
    return true;
}

std::optional<DroppedBatch> ExternalOpenState::pop_drop() {
    std::lock_guard lock(drop_mutex_);
    if (drops_.empty()) {
        // Checking for emptiness and clearing the flag in one critical section means that a
        // concurrent push either gets popped by this task or is told to start a new one.
        processing_ = false;
        return std::nullopt;
    }
    DroppedBatch batch = std::move(drops_.front());
    drops_.pop_front();
    return batch;
}

void ExternalOpenState::push_result(ExternalOpenRequest result) {
    std::lock_guard lock(result_mutex_);
    results_.push_back(std::move(result));
}

std::vector<ExternalOpenRequest> ExternalOpenState::take_results() {
    std::lock_guard lock(result_mutex_);
    // Leaves an empty list behind, so each result is handed out once.
    return std::exchange(results_, {});
}

}  // namespace vornalith

/*
 * Checks the merging of several open requests into one result, and the drop queue, whose push
 * answer tells the caller whether it has to start a task.
 */
#include "external_open/external_open_state.h"

#include <gtest/gtest.h>

using vornalith::ExternalOpenRequest;
using vornalith::ExternalOpenState;

TEST(ExternalOpenState, MergeSumsCountsAndKeepsTheLatestDocument) {
    ExternalOpenRequest a{{{"documentId", "a"}}, 3, 1, 1, 2};
    // The later request has no document, so the merged one keeps "a", while its counts still add
    // up: 3 + 2 requested, 2 + 1 skipped.
    ExternalOpenRequest b{nullptr, 2, 1, 0, 1};
    auto merged = vornalith::merge_external_open_requests({a, b});
    EXPECT_EQ(merged.document["documentId"], "a");
    EXPECT_EQ(merged.requested_count, 5u);
    EXPECT_EQ(merged.accepted_count, 2u);
    EXPECT_EQ(merged.newly_tracked_count, 1u);
    EXPECT_EQ(merged.skipped_count, 3u);
    ExternalOpenRequest c{{{"documentId", "c"}}, 1, 1, 1, 0};
    EXPECT_EQ(vornalith::merge_external_open_requests({a, b, c}).document["documentId"], "c");
    EXPECT_EQ(merged.to_json().dump(),
              R"({"document":{"documentId":"a"},"requestedCount":5,"acceptedCount":2,"newlyTrackedCount":1,"skippedCount":3})");
}

TEST(ExternalOpenState, SecondDropWhileProcessingStartsNoSecondTask) {
    ExternalOpenState state;
    EXPECT_TRUE(state.push_drop({"main", {"/a"}}));
    EXPECT_FALSE(state.push_drop({"main", {"/b"}}));
    EXPECT_EQ(state.pop_drop()->paths[0], "/a");
    EXPECT_EQ(state.pop_drop()->paths[0], "/b");
    // It is this empty pop that ends the processing, so a task has to go on popping until it gets
    // nothing; stopping earlier would leave later drops without a task.
    EXPECT_FALSE(state.pop_drop());
    EXPECT_TRUE(state.push_drop({"main", {"/c"}}));  // the flag was cleared with the empty queue
}

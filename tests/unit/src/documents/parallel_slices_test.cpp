/*
 * Checks how a job is cut into slices and run on several threads. The first two tests cover the
 * arithmetic, first on plain byte counts and then on UTF-8 text, where a cut has to move back to
 * the start of a character. The last one runs real slices and checks that each index is visited
 * and that an exception reaches the caller only after the other slices are done.
 */
#include "documents/io/parallel_slices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace vornalith {
namespace {

TEST(ParallelSlices, SmallJobsStayOnOneThreadAndLargeOnesAreCutEvenly) {
    const std::size_t limit = slice_thread_limit();
    EXPECT_GE(limit, 1u);
    EXPECT_LE(limit, kMaxSliceThreads);
    EXPECT_LE(limit, std::max(1u, std::thread::hardware_concurrency() / 2));
    EXPECT_EQ(slice_count_for(0), 1u);
    // Two slices need two full minimum sizes, so one byte less keeps the job whole.
    EXPECT_EQ(slice_count_for(2 * kMinSliceBytes - 1), 1u);
    EXPECT_EQ(slice_count_for(2 * kMinSliceBytes), std::min<std::size_t>(2, limit));
    EXPECT_EQ(slice_count_for(std::size_t{1} << 40), limit);

    for (const std::size_t bytes : {std::size_t{10}, std::size_t{209'715'199}}) {
        for (const std::size_t count : {1u, 3u, 4u}) {
            EXPECT_EQ(slice_start(bytes, count, 0), 0u);
            EXPECT_EQ(slice_start(bytes, count, count), bytes);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t size = slice_start(bytes, count, i + 1) - slice_start(bytes, count, i);
                // Ten bytes in four slices give sizes of 2 or 3 against a quotient of 2. The
                // subtraction is unsigned, so a slice that is too small wraps to a huge number and
                // fails as well.
                EXPECT_LE(size - bytes / count, 1u) << bytes << " in " << count;
            }
        }
    }
}

TEST(ParallelSlices, TextSlicesStartOnACharacter) {
    std::string text;
    while (text.size() < 1000) text += "a\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9";
    const auto starts = utf8_slice_starts(text, 7);
    ASSERT_EQ(starts.size(), 8u);
    EXPECT_EQ(starts.front(), 0u);
    EXPECT_EQ(starts.back(), text.size());
    for (std::size_t i = 1; i < 7; ++i) {
        EXPECT_LE(starts[i - 1], starts[i]);
        EXPECT_NE(static_cast<unsigned char>(text[starts[i]]) & 0xC0, 0x80) << "slice " << i;
        // A character has at most four bytes, so a cut moves back by three at most. A cut moved
        // forward would wrap and fail.
        EXPECT_LE(slice_start(text.size(), 7, i) - starts[i], 3u);
    }
    // Nothing but continuation bytes: the cuts stay in order and within the text.
    const auto stray = utf8_slice_starts(std::string(100, '\x80'), 4);
    EXPECT_TRUE(std::is_sorted(stray.begin(), stray.end()));
    EXPECT_EQ(stray.back(), 100u);
}

TEST(ParallelSlices, EverySliceRunsAndAFailureIsThrownOnceAllHaveStopped) {
    std::atomic<int> ran{0};
    std::atomic<int> mask{0};
    run_slices(4, [&](std::size_t i) {
        ++ran;
        mask |= 1 << i;
    });
    EXPECT_EQ(ran, 4);
    // The count alone would also be 4 if one index ran twice and another not at all; the bits tell
    // them apart.
    EXPECT_EQ(mask, 0b1111);

    ran = 0;
    EXPECT_THROW(run_slices(3,
                            [&](std::size_t i) {
                                if (i == 0) throw std::runtime_error("slice failed");
                                ++ran;
                            }),
                 std::runtime_error);
    // Slice 0 throws before it counts, which leaves two. Reading the counter here relies on both
    // having finished before the exception came out.
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace vornalith

/*
 * Sends files through the intake and checks the result that the page would take. Direct batches,
 * launch arguments and queued drops all end in a pending result, which sums up until it is taken
 * and is then empty. The fixture records the names of the emitted events, so that a test can also
 * count how often the page was told.
 */
#include "app/external_open_hooks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

class IntakeTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app_->set_event_sink([this](const std::string&, const std::string& name, const Json&) {
            // The lock lets an event from another thread arrive while the test thread counts.
            std::lock_guard lock(mutex_);
            events_.push_back(name);
        });
    }
    int count(const std::string& event) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }
    Json take() { return value_of("take_external_open_request"); }

    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST_F(IntakeTest, DuplicatesKeepTheirLastPlaceAndRejectsAreCounted) {
    auto a = home_.write_file("a.txt", "a");
    auto b = home_.write_file("b.txt", "b");
    std::filesystem::create_directories(home_.home() / "dir");
    // The second spelling of a.txt takes the place of the first, so the order becomes b, a and
    // a.txt is the document shown. The two skipped entries are that duplicate and the folder.
    process_external_open_batch(*app_, "main", {a, b, home_.home() / "./a.txt", home_.home() / "dir"});
    Json result = take();
    EXPECT_EQ(result["requestedCount"], 4);
    EXPECT_EQ(result["acceptedCount"], 2);
    EXPECT_EQ(result["newlyTrackedCount"], 2);
    EXPECT_EQ(result["skippedCount"], 2);
    EXPECT_EQ(result["document"]["fileName"], "a.txt");
    EXPECT_EQ(result["document"]["source"], "local");
    EXPECT_EQ(count("files://recent-updated"), 1);
    EXPECT_EQ(count("files://external-open-pending"), 1);
    EXPECT_TRUE(take().is_null());

    // Known files only: no recent-updated, but the page is still told.
    process_external_open_batch(*app_, "main", {b});
    EXPECT_EQ(take()["newlyTrackedCount"], 0);
    EXPECT_EQ(count("files://recent-updated"), 1);
    EXPECT_EQ(count("files://external-open-pending"), 2);
}

TEST_F(IntakeTest, SizeLimitIsInclusiveAndAJottaGetsManageRights) {
    auto write_sparse = [&](const std::string& name, off_t size) {
        auto path = home_.write_file(name, "");
        // Growing the file by truncate writes no data, so 200 MiB files cost hardly any time or
        // disk space.
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    };
    // The limit is 200 * 1024 * 1024 = 209,715,200 bytes; this file has exactly that size and the
    // next one a byte more.
    auto exact = write_sparse("exact.txt", 209'715'200);
    auto over = write_sparse("over.txt", 209'715'201);
    process_external_open_batch(*app_, "main", {over, exact});
    Json result = take();
    EXPECT_EQ(result["acceptedCount"], 1);
    EXPECT_EQ(result["document"]["fileName"], "exact.txt");

    auto jotta = home_.write_file("Documents/Vornalith/n.md", "# n");
    process_external_open_batch(*app_, "main", {jotta});
    result = take();
    EXPECT_EQ(result["document"]["source"], "jottas");
}

TEST_F(IntakeTest, MergedResultsSumAndTakeTheLaterDocument) {
    auto a = home_.write_file("a.txt");
    process_external_open_batch(*app_, "main", {a});
    // Nothing was taken since the first batch, so this one is merged into it. It brings a count
    // but no document, and a.txt has to survive.
    process_external_open_batch(*app_, "main", {home_.home() / "missing.txt"});
    Json merged = take();
    EXPECT_EQ(merged["requestedCount"], 2);
    EXPECT_EQ(merged["skippedCount"], 1);
    EXPECT_EQ(merged["document"]["fileName"], "a.txt");
}

TEST_F(IntakeTest, LaunchArgumentsSkipBadInputAndOpenTheRest) {
    auto good = home_.write_file("good.txt", "g");
    std::filesystem::create_directories(home_.home() / "folder");
    const std::string fifo = (home_.home() / "fifo").string();
    // Opening a FIFO for reading can block until a writer comes, so a launch has to skip it
    // without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The program name is not counted. Of the other seven, five are paths: folder, missing.txt,
    // fifo, good.txt and the name that is not UTF-8; just good.txt is accepted.
    open_launch_files(*app_, {"vornalith", "-v", "", "folder", "missing.txt", "fifo", "good.txt", "\xff\xfe"},
                      home_.home());
    Json result = take();
    EXPECT_EQ(result["requestedCount"], 5);  // -v and "" are no paths
    EXPECT_EQ(result["acceptedCount"], 1);
    EXPECT_EQ(result["document"]["fileName"], "good.txt");
}

TEST_F(IntakeTest, DroppedBatchesAreProcessedInOrderOnATask) {
    auto a = home_.write_file("a.txt");
    auto b = home_.write_file("b.txt");
    queue_external_open(*app_, "main", {a});
    queue_external_open(*app_, "main", {b});
    Json merged;
    // The task may finish both batches before the first take or between two takes, so partial
    // results are added up until both are in. The sleeps end the wait after about 200 * 10 ms = 2
    // s.
    for (int i = 0; i < 200 && (merged.is_null() || merged["requestedCount"] != 2); ++i) {
        Json next = take();
        if (!next.is_null()) {
            if (merged.is_null()) {
                merged = next;
            } else {
                merged["requestedCount"] = merged["requestedCount"].get<int>() + next["requestedCount"].get<int>();
                // The later document replaces the earlier one, as in a merge, so b.txt at the end
                // shows that the batches kept their order.
                merged["document"] = next["document"];
            }
        }
        ::usleep(10'000);
    }
    ASSERT_FALSE(merged.is_null());
    EXPECT_EQ(merged["requestedCount"], 2);
    EXPECT_EQ(merged["document"]["fileName"], "b.txt");
}

}  // namespace
}  // namespace vornalith::testing

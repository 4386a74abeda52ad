/*
 * Sixteen threads share one store for three seconds, each adding rows of its own and reading them
 * back while also rewriting settings that other threads write too. A thread stops at its first
 * error, and the errors and the number of successful upserts are gathered for the checks after the
 * join. That number must then match the rows in the store.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "storage/settings.h"
#include "storage/tracked_files.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

// Many threads, each with its own connections, writing and reading at once: the busy timeout must
// absorb every lock conflict, and every write must land.
TEST(StoreConcurrency, SixteenThreadsWriteAndReadWithoutLosingARow) {
    testing::TempHome home;
    auto storage = initialize_store(home.paths());
    ASSERT_TRUE(storage);

    constexpr int kThreads = 16;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> written{0};
    std::mutex errors_mutex;
    std::vector<std::string> errors;
    auto record = [&](const std::string& error) {
        std::lock_guard lock(errors_mutex);
        // Ten messages are enough to diagnose a failure that hits many threads at once.
        if (errors.size() < 10) errors.push_back(error);
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Eight threads share each setting, so a value read back may be another thread's and
            // is not compared.
            const std::string setting = t % 2 ? "font_size" : "theme";
            for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
                const std::filesystem::path path = "/concurrent/t" + std::to_string(t) + "/f" + std::to_string(i) + ".md";
                if (auto error = upsert_tracked_file(*storage, path, DocumentSource::Local)) return record(*error);
                written.fetch_add(1);
                auto row = read_tracked_file(*storage, path);
                if (!row) return record(row.error());
                if (!*row) return record("row missing right after its upsert: " + path.string());
                if (auto error = write_setting(*storage, setting, std::to_string(i))) return record(*error);
                auto value = get_setting(*storage, setting);
                if (!value) return record(value.error());
                if (i % 16 == 0) {
                    auto rows = list_tracked_files(*storage);
                    if (!rows) return record(rows.error());
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // The message is evaluated only when the check fails, and then front() has an element.
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto rows = list_tracked_files(*storage);
    ASSERT_TRUE(rows) << rows.error();
    // Paths differ by thread and by round, as in /concurrent/t3/f7.md, so each counted upsert
    // stands for one row.
    EXPECT_EQ(static_cast<int>(rows->size()), written.load());
    EXPECT_GT(written.load(), kThreads);
}

}  // namespace
}  // namespace vornalith

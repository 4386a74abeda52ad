/*
 * Tests of the locks that keep saves of one document from overlapping. The coordinator hands out a
 * shared lock for each path or untitled key, and callers hold it through a guard while they write.
 * The tests check that equal keys meet at one lock, that unused entries disappear, and that
 * waiting writers enter one at a time in order of arrival.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "documents/save_coordinator.h"

namespace vornalith {
namespace {

using namespace std::chrono_literals;

TEST(SaveCoordinator, EqualKeysShareOneLockAndDeadEntriesArePruned) {
    SaveCoordinator coordinator;
    auto a = coordinator.save_lock_for_path("/notes/a.md");
    EXPECT_EQ(coordinator.save_lock_for_path("/notes//a.md/"), a);
    EXPECT_EQ(coordinator.save_lock_for_path("/notes/./a.md"), a);
    EXPECT_NE(coordinator.save_lock_for_path("/notes/b.md"), a);
    // Paths and untitled documents have separate key spaces, so the same string in both must not
    // lead to one lock.
    EXPECT_NE(coordinator.save_lock_for_untitled("/notes/a.md"), a);
    EXPECT_EQ(coordinator.save_lock_for_untitled("main"), coordinator.save_lock_for_untitled("main"));

    // This drops the last handle to the lock for a.md. The coordinator does not keep it alive, so
    // the next lookup makes a new lock and clears out dead entries on the way.
    a.reset();
    auto fresh = coordinator.save_lock_for_path("/notes/a.md");
    EXPECT_EQ(coordinator.entry_count(), 1u);  // every other entry had no handle left
    EXPECT_TRUE(fresh->try_lock());
    fresh->unlock();
}

TEST(SaveCoordinator, DifferentDocumentsDoNotWaitForEachOther) {
    SaveCoordinator coordinator;
    auto a = coordinator.save_lock_for_path("/a");
    auto b = coordinator.save_lock_for_path("/b");
    SaveGuard held(*a);
    EXPECT_TRUE(b->try_lock());
    b->unlock();
    // The same thread already holds this lock and is still refused, so the lock is not recursive:
    // a save must not start another save of the same path.
    EXPECT_FALSE(coordinator.save_lock_for_path("/a")->try_lock());
}

// Writers that queue one after another are admitted in the order in which they began to wait,
// whichever thread they run on; a writer that fails still releases the lock.
TEST(SaveLock, AdmitsWaitersInArrivalOrderAcrossThreads) {
    SaveCoordinator coordinator;
    auto lock = coordinator.save_lock_for_path("/doc.md");
    // Holding the lock here makes the threads below queue up, so their order is settled before the
    // first one is let in.
    std::unique_lock first(*lock);

    constexpr int kWaiters = 12;
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiters; ++i) {
        threads.emplace_back([&, i] {
            auto handle = coordinator.save_lock_for_path("/doc.md");
            try {
                SaveGuard guard(*handle);
                std::lock_guard record(order_mutex);
                order.push_back(i);
                // Writers 0, 3, 6 and 9 fail after they have recorded their number. Unwinding
                // destroys the guard and releases the lock; otherwise the writers behind them
                // would wait forever and join() would hang.
                if (i % 3 == 0) throw std::runtime_error("write failed");
            } catch (const std::runtime_error&) {
            }
        });
        // Let this waiter take its ticket before the next thread starts.
        while (lock->queued() < static_cast<std::uint64_t>(i) + 2) std::this_thread::sleep_for(1ms);
    }
    first.unlock();
    for (auto& thread : threads) thread.join();

    std::vector<int> expected(kWaiters);
    for (int i = 0; i < kWaiters; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(lock->try_lock());
    lock->unlock();
}

TEST(SaveLock, SerialisesWritersOfOneDocument) {
    SaveCoordinator coordinator;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto handle = coordinator.save_lock_for_path("/shared.md");
                SaveGuard guard(*handle);
                // fetch_add returns the count before the addition, so anything but 0 means another
                // writer was inside at the same time.
                if (inside.fetch_add(1) != 0) overlapped = true;
                // Giving up the processor inside the guarded part makes an overlap more likely to
                // show if the lock fails.
                std::this_thread::yield();
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace vornalith

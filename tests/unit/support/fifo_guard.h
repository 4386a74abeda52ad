// Runs code that must not block on a FIFO: a body still blocked after five seconds is freed by
// opening the FIFO's other end, and the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace vornalith::testing {

template <class Body>
void expect_no_block_on_fifo(const std::filesystem::path& fifo, Body body) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    for (int waited = 0; waited < 500 && !done; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(done) << "blocked on a FIFO";
    if (!done) {
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
    }
    worker.join();
}

}  // namespace vornalith::testing

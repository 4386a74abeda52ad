// Big line-wise work split over a few threads: the range is cut into slices that run side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace vornalith::transform::actions {

// How many slices to cut `count` items into: one below `min_count`, else one per hardware thread,
// at most eight.
inline std::size_t slice_count(std::size_t count, std::size_t min_count) {
    const std::size_t threads = std::min(8u, std::thread::hardware_concurrency());
    return count < min_count || threads < 2 ? 1 : threads;
}

// Runs work(slice, begin, end) for each of `slices` even slices of [0, count), each on its own thread
// when there is more than one; a slice that gets no thread runs on the calling one.
template <class Work>
void run_slices(std::size_t count, std::size_t slices, Work&& work) {
    if (slices <= 1) {
        work(std::size_t{0}, std::size_t{0}, count);
        return;
    }
    std::vector<std::thread> workers;
    for (std::size_t s = 0; s < slices; ++s) {
        const std::size_t begin = count * s / slices;
        const std::size_t end = count * (s + 1) / slices;
        try {
            workers.emplace_back([&work, s, begin, end] { work(s, begin, end); });
        } catch (const std::system_error&) {
            work(s, begin, end);
        }
    }
    for (auto& worker : workers) worker.join();
}

}  // namespace vornalith::transform::actions

#include "documents/io/parallel_slices.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace vornalith {

std::size_t slice_thread_limit() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, kMaxSliceThreads);
}

std::size_t slice_count_for(std::size_t bytes) {
    return std::max<std::size_t>(1, std::min(slice_thread_limit(), bytes / kMinSliceBytes));
}

std::size_t slice_start(std::size_t bytes, std::size_t count, std::size_t index) {
    // bytes * index could overflow only far beyond any document size.
    return bytes / count * index + bytes % count * index / count;
}

std::vector<std::size_t> utf8_slice_starts(std::string_view text, std::size_t count) {
    std::vector<std::size_t> starts(count + 1, text.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = slice_start(text.size(), count, i);
        while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        starts[i] = std::max(at, i > 0 ? starts[i - 1] : 0);
    }
    return starts;
}

void run_slices(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    // A slice's exception (out of memory) is thrown again here once every slice has stopped.
    std::vector<std::exception_ptr> failures(count);
    auto run = [&](std::size_t i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;  // joined when they leave scope
        threads.reserve(count - 1);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            try {
                threads.emplace_back(run, i);
            } catch (const std::system_error&) {
                run(i);  // no thread to be had: the slice runs here instead
            }
        }
        run(count - 1);
    }
    for (const auto& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace vornalith

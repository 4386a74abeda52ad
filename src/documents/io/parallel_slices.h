// Large reads and saves are cut into slices that run on a few threads at once, so that the kernel
// allocates and fills the new memory or page cache on several cores instead of one. Small jobs stay
// on the calling thread, where starting threads would cost more than it saves.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vornalith {

// No slice is smaller than this, so a job below twice this size is not cut at all.
inline constexpr std::size_t kMinSliceBytes = 4 * 1024 * 1024;
// At most this many threads, and never more than half the processor's: the rest is left to the
// page and the desktop. Allocating fresh pages is what the threads share out, and it still scaled
// from four threads to eight on a 16-thread machine (200 MB read in 45-50 ms instead of 63-70 ms).
inline constexpr std::size_t kMaxSliceThreads = 8;

// How many threads slicing may use on this processor.
std::size_t slice_thread_limit();
// How many slices a job over `bytes` bytes is cut into (1: run it on the calling thread).
std::size_t slice_count_for(std::size_t bytes);
// Where slice `index` of `count` even slices over `bytes` bytes begins (index == count: the end).
std::size_t slice_start(std::size_t bytes, std::size_t count, std::size_t index);
// The starts of `count` slices of a UTF-8 text, each moved back to the start of a character, then
// the text's size.
std::vector<std::size_t> utf8_slice_starts(std::string_view text, std::size_t count);
// Runs `work(i)` for every slice, the last on the calling thread, and returns when all are done;
// an exception of a slice is thrown again then.
void run_slices(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace vornalith

// The one way other threads reach the GTK main thread: a FIFO of closures run by the main loop.
#pragma once

#include <functional>

namespace vornalith::platform {

// Records the calling thread as the main thread; called once before the main loop runs.
void init_main_thread();
bool on_main_thread();

// Queues `task` to run on the main thread, after every task queued before it.
void post_to_main(std::function<void()> task);

// Runs `task` on the main thread and waits for it; runs it at once when called there.
void run_on_main_and_wait(std::function<void()> task);

// Called on the main thread once its loop has ended: runs what is queued, so that no thread waits
// for a loop that is gone; later tasks are dropped.
void stop_main_thread_queue();

}  // namespace vornalith::platform

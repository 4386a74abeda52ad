// Runs asynchronous commands. Threads are added as needed and kept while idle for a while, so a
// task that waits (on a save lock, a dialog or a content request) never starves the others.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vornalith {

class TaskRuntime {
public:
    TaskRuntime() = default;
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;
    ~TaskRuntime();

    // Starts `task` on a pooled thread; nobody waits for it.
    void spawn(std::function<void()> task);
    // Runs what is queued, then waits until every thread has ended. Nothing may be spawned afterwards.
    void stop();

private:
    void worker();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace vornalith

/*
 * Hands queued tasks to detached worker threads under one mutex. Idle workers wait on wake_ and
 * end after 30 seconds without work; stop() waits on drained_ until the thread count is zero.
 */
#include "app/task_runtime.h"

#include <chrono>
#include <thread>

namespace vornalith {

void TaskRuntime::spawn(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    // An idle thread that was notified but has not woken yet still counts, hence the comparison
    // with the queue length: one idle thread and two queued tasks start another thread.
    if (idle_ >= queue_.size()) {
        wake_.notify_one();
        return;
    }
    ++threads_;
    lock.unlock();
    std::thread([this] { worker(); }).detach();
}

void TaskRuntime::worker() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            ++idle_;
            const bool woke = wake_.wait_for(lock, std::chrono::seconds(30), [this] { return !queue_.empty() || stopping_; });
            --idle_;
            if (!woke || (stopping_ && queue_.empty())) break;
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
    --threads_;
    drained_.notify_all();
}

TaskRuntime::~TaskRuntime() { stop(); }

void TaskRuntime::stop() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    drained_.wait(lock, [this] { return threads_ == 0; });
}

}  // namespace vornalith

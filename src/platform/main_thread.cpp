/*
 * Carries tasks from any thread to the main thread through one locked queue and a GLib idle
 * source. init_main_thread must run on the main thread before on_main_thread can give a true
 * answer. Posting schedules at most one pending drain, and tasks run in posting order with the
 * lock released.
 */
#include "platform/main_thread.h"

#include <glib.h>

#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace vornalith::platform {

namespace {

std::thread::id g_main_thread;
std::mutex g_mutex;
std::deque<std::function<void()>> g_queue;
bool g_scheduled = false;
bool g_stopped = false;

gboolean drain(gpointer) {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole batch lets a task post more work without deadlock; that work gets a new
        // drain because the flag is cleared here.
        batch.swap(g_queue);
        g_scheduled = false;
    }
    for (auto& task : batch) task();
    return G_SOURCE_REMOVE;
}

}  // namespace

void init_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> task) {
    std::lock_guard lock(g_mutex);
    if (g_stopped) return;
    g_queue.push_back(std::move(task));
    if (!g_scheduled) {
        g_scheduled = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
    }
}

void run_on_main_and_wait(std::function<void()> task) {
    if (on_main_thread()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    post_to_main([&task, done] {
        task();
        done->set_value();
    });
    // A task dropped after the loop ended releases the waiter through its broken promise.
    finished.wait();
}

void stop_main_thread_queue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        g_stopped = true;
        batch.swap(g_queue);
    }
    // Tasks still waiting run here, outside the lock; later posts are discarded.
    for (auto& task : batch) task();
}

}  // namespace vornalith::platform

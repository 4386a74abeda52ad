// The worker that set-up starts runs on its own: a change reported to a real application is asked
// for once the text has been idle, without anyone driving the passes.
#include <condition_variable>

#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

class WorkerThreadTest : public AppTest {};

TEST_F(WorkerThreadTest, SetUpStartsAWorkerThatAsksTheIdlePage) {
    std::mutex mutex;
    std::condition_variable asked;
    std::optional<Json> request;
    app_->set_event_sink([&](const std::string& window, const std::string& event, const nlohmann::json& payload) {
        if (event != "autosave://request-content") return;
        std::lock_guard lock(mutex);
        request = Json(payload);
        asked.notify_all();
    });
    ASSERT_TRUE(invoke("autosave_activate_untitled", {{"languageHint", "auto"}, {"eol", "lf"}, {"encoding", "utf-8"}}).ok);
    ASSERT_TRUE(invoke("autosave_notify_changed", Json::parse(R"({"generation": 1})")).ok);
    const auto changed = std::chrono::steady_clock::now();

    std::unique_lock lock(mutex);
    ASSERT_TRUE(asked.wait_for(lock, std::chrono::seconds(5), [&] { return request.has_value(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - changed, std::chrono::milliseconds(1500));
    EXPECT_EQ((*request)["requestId"], 1);
    lock.unlock();
    app_->set_event_sink(nullptr);  // the sink refers to this test's locals
}

}  // namespace
}  // namespace vornalith::testing

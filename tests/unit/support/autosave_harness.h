// A headless application with a hand-moved autosave clock and a fake page: the page records every
// event and, when asked for its text, answers with `autosave_submit_content` as the real page does.
// The worker thread is not started; tests run its passes themselves.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "autosave/autosave_registry.h"
#include "autosave/worker.h"
#include "documents/registry/document_registry.h"
#include "documents/save_coordinator.h"
#include "headless/headless_app.h"
#include "saving/services.h"
#include "storage/app_storage.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {

using namespace std::chrono_literals;

class FakeClock final : public MonoClock {
public:
    MonoTime now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Moves the clock and gives other threads a moment, so a close flush's polls stay quick.
    void sleep_for(std::chrono::milliseconds duration) const override {
        advance(duration);
        std::this_thread::sleep_for(1ms);
    }
    void advance(std::chrono::milliseconds duration) const {
        std::lock_guard lock(mutex_);
        now_ += duration;
    }

private:
    mutable std::mutex mutex_;
    mutable MonoTime now_ = MonoTime{} + 1000h;
};

struct PageEvent {
    std::string window;
    std::string name;
    Json payload;
};

class AutosaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<HeadlessApp>(home_.paths());
        auto storage = initialize_store(home_.paths());
        ASSERT_TRUE(storage.ok()) << storage.error();
        storage_ = std::make_shared<AppStorage>(*storage);
        documents_ = std::make_shared<DocumentRegistry>();
        registry_ = std::make_shared<AutosaveRegistry>(clock_);
        saves_ = std::make_shared<SaveCoordinator>();
        app_->states().manage(storage_);
        app_->states().manage(documents_);
        app_->states().manage(registry_);
        app_->states().manage(saves_);
        app_->set_event_sink([this](const std::string& window, const std::string& name, const Json& payload) {
            on_event(window, name, payload);
        });
    }

    SavingServices services() { return {*app_, app_->paths(), *storage_, *documents_, *registry_, *saves_}; }

    // The page's edit: new text and the next edit generation, reported to the core.
    void type(const std::string& text, const std::string& window = "main") {
        std::uint64_t generation;
        {
            std::lock_guard lock(page_mutex_);
            page_text_ = text;
            generation = ++page_generation_;
        }
        ASSERT_TRUE(invoke("autosave_notify_changed", {{"generation", generation}}, window).ok);
    }
    void activate_untitled(const std::string& window = "main", const std::string& encoding = "utf-8") {
        auto answer = invoke("autosave_activate_untitled",
                             {{"languageHint", "auto"}, {"eol", "lf"}, {"encoding", encoding}}, window);
        ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    }
    void pass() { run_autosave_pass(*app_, *registry_); }
    // Passes every 500 ms for `duration`, as the worker would.
    void run_worker_for(std::chrono::milliseconds duration) {
        for (auto spent = 0ms; spent < duration; spent += 500ms) {
            clock_->advance(500ms);
            pass();
        }
    }

    // Arguments travel as JSON text, as from the page (non-negative numbers arrive unsigned).
    HeadlessApp::Answer invoke(const std::string& command, const Json& args, const std::string& window = "main") {
        return app_->invoke(command, Json::parse(args.dump()), window);
    }

    std::vector<PageEvent> events(const std::string& name) {
        std::lock_guard lock(page_mutex_);
        std::vector<PageEvent> found;
        for (const auto& event : events_) {
            if (event.name == name) found.push_back(event);
        }
        return found;
    }
    std::size_t request_count() { return events("autosave://request-content").size(); }

    void set_page_answers(bool answers) {
        std::lock_guard lock(page_mutex_);
        page_answers_ = answers;
    }
    std::vector<HeadlessApp::Answer> page_answers() {
        std::lock_guard lock(page_mutex_);
        return submissions_;
    }

    std::filesystem::path notes() const { return home_.paths().documents_dir.value() / "Vornalith"; }
    // The jottas in the notes folder (hidden temporary files left out).
    std::vector<std::filesystem::path> jottas() const {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& item : std::filesystem::directory_iterator(notes(), ec)) {
            if (item.path().filename().string().front() != '.') found.push_back(item.path());
        }
        return found;
    }
    // A new untitled buffer with `text` typed and left to the worker: the one jotta it became, or an
    // empty path (and a failed expectation) when it did not become exactly one.
    std::filesystem::path autosaved_jotta(const std::string& text) {
        activate_untitled();
        type(text);
        run_worker_for(2000ms);
        const auto found = jottas();
        EXPECT_EQ(found.size(), 1u);
        return found.size() == 1 ? found[0] : std::filesystem::path();
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempHome home_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    std::unique_ptr<HeadlessApp> app_;
    std::shared_ptr<AppStorage> storage_;
    std::shared_ptr<DocumentRegistry> documents_;
    std::shared_ptr<AutosaveRegistry> registry_;
    std::shared_ptr<SaveCoordinator> saves_;

private:
    void on_event(const std::string& window, const std::string& name, const Json& payload) {
        std::string text;
        std::uint64_t generation;
        bool answers;
        {
            std::lock_guard lock(page_mutex_);
            events_.push_back({window, name, payload});
            text = page_text_;
            generation = page_generation_;
            answers = page_answers_;
        }
        if (!answers || (name != "autosave://request-content" && name != "autosave://flush-before-close")) return;
        auto answer = app_->invoke("autosave_submit_content",
                                   {{"requestId", payload.at("requestId")}, {"generation", generation}, {"content", text}},
                                   window);
        std::lock_guard lock(page_mutex_);
        submissions_.push_back(std::move(answer));
    }

    std::mutex page_mutex_;
    std::vector<PageEvent> events_;
    std::vector<HeadlessApp::Answer> submissions_;
    std::string page_text_;
    std::uint64_t page_generation_ = 0;
    bool page_answers_ = true;
};

}  // namespace vornalith::testing

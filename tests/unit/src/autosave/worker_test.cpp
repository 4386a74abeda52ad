// The worker's schedule: when it asks the page for text, and when it leaves a window alone.
#include "unit/support/autosave_harness.h"

namespace vornalith::testing {
namespace {

class WorkerTest : public AutosaveTest {};

TEST_F(WorkerTest, AsksForTextBetweenOneAndAHalfAndTwoSecondsAfterAChange) {
    set_page_answers(false);
    activate_untitled();
    clock_->advance(200ms);  // passes fall at change + 0.3 s, 0.8 s, 1.3 s, 1.8 s
    type("hello");
    for (int i = 0; i < 3; ++i) {
        clock_->advance(i == 0 ? 300ms : 500ms);
        pass();
    }
    EXPECT_EQ(request_count(), 0u) << "asked before the text was idle for 1.5 s";
    clock_->advance(500ms);
    pass();
    ASSERT_EQ(request_count(), 1u);
    EXPECT_EQ(events("autosave://request-content")[0].payload, Json({{"requestId", 1}}));
    EXPECT_EQ(events("autosave://request-content")[0].window, "main");
}

TEST_F(WorkerTest, ContinuousTypingIsWrittenEveryTenSecondsOnceSaved) {
    const auto jotta = autosaved_jotta("first");
    ASSERT_FALSE(jotta.empty());
    ASSERT_EQ(read(jotta), "first");

    // Typing every 300 ms never leaves the text idle; the interval rule writes it anyway.
    const std::size_t asked = request_count();
    int keystrokes = 0;
    std::size_t asked_at = 0;
    for (auto spent = 0ms; spent < 12000ms; spent += 100ms) {
        clock_->advance(100ms);
        if (spent.count() % 300 == 0) type("first" + std::to_string(++keystrokes));
        if (spent.count() % 500 == 0) pass();
        if (!asked_at && request_count() > asked) asked_at = static_cast<std::size_t>(spent.count());
    }
    EXPECT_GE(asked_at, 9500u);
    EXPECT_LE(asked_at, 10600u);
    EXPECT_NE(read(jotta), "first");
    EXPECT_EQ(jottas().size(), 1u);
}

TEST_F(WorkerTest, ANeverSavedBufferWaitsForAPauseHoweverLongTheTyping) {
    set_page_answers(false);
    activate_untitled();
    for (int i = 0; i < 60; ++i) {
        type("x" + std::to_string(i));
        clock_->advance(500ms);
        pass();
    }
    EXPECT_EQ(request_count(), 0u);
    run_worker_for(2000ms);
    EXPECT_EQ(request_count(), 1u);
}

TEST_F(WorkerTest, AnUnansweredRequestIsDroppedAfterFiveSeconds) {
    set_page_answers(false);
    activate_untitled();
    type("hello");
    clock_->advance(1500ms);
    pass();
    ASSERT_EQ(request_count(), 1u);

    clock_->advance(5000ms);  // exactly 5 s: still outstanding
    pass();
    EXPECT_TRUE(registry_->request_is_current("main", 1));
    clock_->advance(1ms);  // later than 5 s: dropped, and a new request follows at the next due pass
    pass();
    EXPECT_FALSE(registry_->request_is_current("main", 1));
    pass();
    ASSERT_EQ(request_count(), 2u);
    EXPECT_EQ(events("autosave://request-content")[1].payload["requestId"], 2);

    // A late answer to the dropped request writes nothing.
    auto late = invoke("autosave_submit_content", {{"requestId", 1}, {"generation", 1}, {"content", "hello"}});
    EXPECT_TRUE(late.ok);
    EXPECT_TRUE(jottas().empty());
}

TEST_F(WorkerTest, AFailedGenerationIsNotRetriedUntilANewerChange) {
    activate_untitled("main", "windows-1252");
    type("中");  // cannot be written as Windows-1252
    run_worker_for(2000ms);
    ASSERT_EQ(request_count(), 1u);
    ASSERT_EQ(page_answers().size(), 1u);
    EXPECT_EQ(page_answers()[0].outcome.value(),
              "Character '中' cannot be represented in Windows-1252. Nothing was saved.");

    run_worker_for(30000ms);
    EXPECT_EQ(request_count(), 1u) << "the failed text was asked for again";

    type("plain");
    run_worker_for(2000ms);
    EXPECT_EQ(request_count(), 2u);
    ASSERT_EQ(jottas().size(), 1u);
    EXPECT_EQ(read(jottas()[0]), "plain");
}

TEST_F(WorkerTest, LocalFilesAndClosedWindowsAreNeverAsked) {
    set_page_answers(false);
    const auto local = home_.write_file("elsewhere/notes.txt", "old");
    auto grant = documents_->authorize_document_path("main", local, DocumentSource::Local,
                                                     DocumentPermissions::for_source(DocumentSource::Local));
    ASSERT_TRUE(grant.ok()) << grant.error();
    auto activated = invoke("autosave_activate_document",
                            {{"documentId", grant->document_id}, {"documentGeneration", 1}, {"languageHint", "auto"}});
    ASSERT_TRUE(activated.ok) << activated.outcome.value().dump();
    type("changed");

    // A window that is gone: its request is cleared at once, and asked again on later passes.
    activate_untitled("gone");
    type("text", "gone");

    run_worker_for(20000ms);
    EXPECT_EQ(request_count(), 0u);
    EXPECT_FALSE(registry_->entry("gone")->request_pending);
    EXPECT_EQ(read(local), "old");
}

}  // namespace
}  // namespace vornalith::testing

// Closing a window: its unsaved text reaches the disk first, or the window stays open with the reason.
#include "unit/support/autosave_harness.h"

namespace vornalith::testing {
namespace {

class CloseTest : public AutosaveTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the next line already uses app_.
        AutosaveTest::SetUp();
        app_->add_window("second");
    }
};

// Nothing is typed, so the entry is not dirty and closing needs no flush event. The registry entry
// goes together with the window.
TEST_F(CloseTest, ACleanWindowClosesWithoutAskingThePage) {
    activate_untitled("second");
    auto answer = invoke("prepare_close", Json::object(), "second");
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_TRUE(events("autosave://flush-before-close").empty());
    EXPECT_FALSE(app_->has_window("second"));
    EXPECT_FALSE(registry_->entry("second"));
}

TEST_F(CloseTest, UnsavedTextIsWrittenBeforeTheWindowGoes) {
    activate_untitled("second");
    type("closing with text", "second");
    // An outstanding worker request is replaced by the close flush's own.
    set_page_answers(false);
    // Two seconds is past the 1.5 s of idle time, so this pass sends request 1, which the silent
    // page leaves open.
    clock_->advance(2000ms);
    pass();
    set_page_answers(true);

    auto answer = invoke("prepare_close", Json::object(), "second");
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    const auto asked = events("autosave://flush-before-close");
    ASSERT_EQ(asked.size(), 1u);
    // The worker's request took id 1. Both kinds of request draw on the entry's one counter, so
    // the flush gets 2.
    EXPECT_EQ(asked[0].payload["requestId"], 2);
    ASSERT_EQ(jottas().size(), 1u);
    EXPECT_EQ(read(jottas()[0]), "closing with text");
    EXPECT_FALSE(app_->has_window("second"));
    EXPECT_FALSE(registry_->entry("second"));
}

TEST_F(CloseTest, APageThatNeverAnswersKeepsTheWindowOpenAfterThreeSeconds) {
    activate_untitled("second");
    type("unsaved", "second");
    set_page_answers(false);
    // The wait is measured on the clock that advance() moves; the bounds below allow up to 100 ms
    // beyond the three seconds.
    const MonoTime started = clock_->now();
    auto answer = invoke("prepare_close", Json::object(), "second");
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.outcome.value(), "Vornalith could not finish saving this jotta. The window was kept open.");
    const auto waited = clock_->now() - started;
    EXPECT_GE(waited, 3000ms);
    EXPECT_LT(waited, 3100ms);
    EXPECT_TRUE(app_->has_window("second"));
    ASSERT_TRUE(registry_->entry("second"));
    // Giving up also ends the request, so its id stops being current and an answer that carries it
    // can be told apart as late.
    EXPECT_FALSE(registry_->entry("second")->request_pending);

    // The late answer is ignored; the text is still the page's to submit again.
    const auto id = events("autosave://flush-before-close")[0].payload["requestId"];
    // A stale id is answered with success but writes nothing: no jotta appears and the entry stays
    // dirty, so the text is not mistaken for saved.
    EXPECT_TRUE(invoke("autosave_submit_content", {{"requestId", id}, {"generation", 1}, {"content", "unsaved"}},
                       "second").ok);
    EXPECT_TRUE(jottas().empty());
    EXPECT_TRUE(registry_->entry("second")->dirty());
}

TEST_F(CloseTest, AFailedWriteIsTheReasonAndTheWindowStays) {
    activate_untitled("second", "windows-1252");
    // This character, U+4E2D, has no byte in Windows-1252, so encoding fails and the close is
    // refused with that error.
    type("中", "second");
    auto answer = invoke("prepare_close", Json::object(), "second");
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.outcome.value(), "Character '中' cannot be represented in Windows-1252. Nothing was saved.");
    EXPECT_TRUE(app_->has_window("second"));
    // A failed write must not count as a save, or a later close would drop the text without
    // asking.
    EXPECT_TRUE(registry_->entry("second")->dirty());
}

}  // namespace
}  // namespace vornalith::testing

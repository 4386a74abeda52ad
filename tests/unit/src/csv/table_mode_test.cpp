// A window in the table view is saved from its table session: by the autosave worker on its
// schedule, by the close flush and by the flush before switching documents. The page is a fake
// that reports edits and would answer content requests with its own, older text.
#include "csv/csv_session_registry.h"
#include "saving/table_save.h"
#include "unit/support/autosave_harness.h"

namespace vornalith::testing {
namespace {

class TableModeTest : public AutosaveTest {
protected:
    void SetUp() override {
        AutosaveTest::SetUp();
        app_->states().manage(tables_);
    }

    // The worker's pass with its table saver, as set-up wires it.
    void table_pass() {
        run_autosave_pass(*app_, *registry_, [this](const TableSaveJob& job) {
            SavingServices s = services();
            s.tables = tables_.get();
            save_table_for_autosave(s, job);
        });
    }

    void run_table_worker_for(std::chrono::milliseconds duration) {
        for (auto spent = 0ms; spent < duration; spent += 500ms) {
            clock_->advance(500ms);
            table_pass();
        }
    }

    // A jotta written by autosave from the editor, then shown as a table.
    std::filesystem::path table_jotta(const std::string& text) {
        activate_untitled();
        type(text);
        run_worker_for(2000ms);
        EXPECT_EQ(jottas().size(), 1u);
        auto opened = invoke("csv_initialize", {{"text", text}, {"onEvent", "__CHANNEL__:1"}});
        EXPECT_TRUE(opened.ok) << opened.outcome.value().dump();
        EXPECT_TRUE(invoke("autosave_set_csv_mode", {{"active", true}}).ok);
        return jottas().at(0);
    }

    // A cell edit in the table; the page reports a change, but its editor text lags behind.
    void edit_table(std::uint64_t row, std::uint64_t col, const std::string& value) {
        auto edited = invoke("csv_mutate", {{"mutation", {{"type", "edit-cell"}, {"rowIndex", row}, {"colIndex", col}, {"newValue", value}}}});
        ASSERT_TRUE(edited.ok) << edited.outcome.value().dump();
        type("stale editor text");
    }

    std::shared_ptr<CsvSessionRegistry> tables_ = std::make_shared<CsvSessionRegistry>();
};

TEST_F(TableModeTest, ATableEditReachesTheFileOnTheWorkersSchedule) {
    const auto path = table_jotta("city,pop\nOslo,700");
    const std::size_t asked = request_count();
    edit_table(0, 1, "709");

    clock_->advance(1000ms);
    table_pass();
    EXPECT_EQ(read(path), "city,pop\nOslo,700") << "written before the edit was idle for 1.5 s";
    clock_->advance(500ms);
    table_pass();
    EXPECT_EQ(read(path), "city,pop\nOslo,709");
    EXPECT_EQ(request_count(), asked) << "the page was asked for its text";
    EXPECT_FALSE(registry_->entry("main")->dirty());
    EXPECT_FALSE(registry_->entry("main")->request_pending);
}

TEST_F(TableModeTest, AWindowWhoseTableIsGoneReportsTheFailureOnce) {
    const auto path = table_jotta("a,b\n1,2");
    edit_table(0, 0, "x");
    ASSERT_TRUE(invoke("csv_dispose", Json::object()).ok);
    run_table_worker_for(3000ms);
    const auto failed = events("autosave://save-failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].payload, Json({{"message", "Autosave could not read the active CSV table."}}));
    EXPECT_EQ(registry_->entry("main")->failed_generation, registry_->entry("main")->latest_generation);
    EXPECT_EQ(read(path), "a,b\n1,2");
}

TEST_F(TableModeTest, AnUntitledTableIsNotAutosaved) {
    activate_untitled();
    ASSERT_TRUE(invoke("csv_initialize", {{"text", "a\n1"}, {"onEvent", "__CHANNEL__:1"}}).ok);
    ASSERT_TRUE(invoke("autosave_set_csv_mode", {{"active", true}}).ok);
    type("a\n1");
    clock_->advance(2000ms);
    table_pass();
    EXPECT_TRUE(jottas().empty());
    EXPECT_TRUE(events("autosave://save-failed").empty());
    EXPECT_FALSE(registry_->entry("main")->request_pending);
}

TEST_F(TableModeTest, TheCloseFlushWritesTheTablesText) {
    const auto path = table_jotta("a,b\n1,2");
    edit_table(0, 1, "closing");
    set_page_answers(false);
    auto closed = invoke("prepare_close", Json::object());
    ASSERT_TRUE(closed.ok) << closed.outcome.value().dump();
    EXPECT_EQ(read(path), "a,b\n1,closing");
    EXPECT_TRUE(events("autosave://flush-before-close").empty());
    EXPECT_FALSE(app_->has_window("main"));
}

TEST_F(TableModeTest, TheCloseFlushWithoutATableKeepsTheWindow) {
    table_jotta("a,b\n1,2");
    edit_table(0, 1, "lost?");
    ASSERT_TRUE(invoke("csv_dispose", Json::object()).ok);
    auto closed = invoke("prepare_close", Json::object());
    ASSERT_FALSE(closed.ok);
    EXPECT_EQ(closed.outcome.value(), "Could not serialize the CSV table before closing.");
    EXPECT_TRUE(app_->has_window("main"));
}

TEST_F(TableModeTest, TheFlushBeforeSwitchingWritesTheTableNotThePagesContent) {
    const auto path = table_jotta("a,b\n1,2");
    edit_table(0, 0, "switched");
    auto flushed = invoke("autosave_flush_before_switch", {{"content", "page content"}, {"generation", 99}});
    ASSERT_TRUE(flushed.ok) << flushed.outcome.value().dump();
    EXPECT_EQ(read(path), "a,b\nswitched,2");
    EXPECT_FALSE(registry_->entry("main"));
}

}  // namespace
}  // namespace vornalith::testing

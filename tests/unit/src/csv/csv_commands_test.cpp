// The table session commands through the dispatcher, and the registry's parse bookkeeping.
#include <gtest/gtest.h>

#include "app/shell_hooks.h"
#include "csv/csv_session_registry.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

// Adds a second window, so that tests can show which sessions belong to which window. tables_ is
// the registry held in the application's states, which lets a test look behind the commands.
class CsvCommandsTest : public AppTest {
protected:
    void SetUp() override {
        // Has to run first, because the next lines already use app_.
        AppTest::SetUp();
        app_->add_window("second");
        tables_ = app_->states().try_get<CsvSessionRegistry>();
        ASSERT_TRUE(tables_);
    }
    Json open_table(const std::string& text, const std::string& window = "main") {
        // onEvent names the channel for progress messages. The test harness counts them in
        // channel_messages.
        return value_of("csv_initialize", {{"text", text}, {"onEvent", "__CHANNEL__:7"}}, window);
    }
    // Sends a user event along with the edit. Without one the change is still made, but the mirror
    // text goes stale.
    Json edit(std::uint64_t row, std::uint64_t col, const std::string& value, const std::string& window = "main") {
        return value_of("csv_mutate",
                        {{"mutation", {{"type", "edit-cell"}, {"rowIndex", row}, {"colIndex", col}, {"newValue", value}}},
                         {"userEvent", "input"}},
                        window);
    }

    std::shared_ptr<CsvSessionRegistry> tables_;
};

TEST_F(CsvCommandsTest, InitializeAnswersTheSnapshotAndReportsProgress) {
    std::string text = "id,name\n";
    // The header line comes on top of these, so rowCount is 100,000 for 100,001 lines.
    for (int i = 0; i < 100'000; ++i) text += std::to_string(i) + ",x\n";
    auto answer = invoke("csv_initialize", {{"text", text}, {"onEvent", "__CHANNEL__:7"}});
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_EQ(answer.outcome.value(), Json::parse(R"({"headers":["id","name"],"rowCount":100000,"delimiter":",",
                                                     "errors":[],"version":1,"liveMirrorEnabled":true})"));
    EXPECT_EQ(answer.channel_messages, 2u);  // at 50,000 and 100,000 rows
}

TEST_F(CsvCommandsTest, EveryCommandThatNeedsASessionSaysSo) {
    // The arguments are well formed, so each error comes from the missing session. Disposing and
    // cancelling, checked after the loop, need no session and answer null.
    const std::pair<const char*, Json> calls[] = {
        {"csv_get_rows", {{"start", 0}, {"end", 1}}},
        {"csv_get_cell", {{"rowIndex", 0}, {"colIndex", 0}}},
        {"csv_mutate", {{"mutation", {{"type", "add-row"}, {"index", 0}}}}},
        {"csv_undo", Json::object()},
        {"csv_redo", Json::object()},
        {"csv_flush_text", Json::object()},
        {"csv_copy_to_clipboard", Json::object()},
    };
    for (const auto& [command, args] : calls) EXPECT_EQ(error_of(command, args), "No active CSV session for this window.") << command;
    EXPECT_TRUE(value_of("csv_dispose").is_null());
    EXPECT_TRUE(value_of("csv_cancel").is_null());
}

TEST_F(CsvCommandsTest, MalformedMutationsAreRefusedBeforeTheTableIsTouched) {
    open_table("a,b\n1,2");
    // Each case breaks one rule: an unknown type, a missing field, a negative index, a number too
    // large, a number in place of a string. 4294967296 is 2^32, while an i32 ends at 2147483647.
    const std::pair<Json, const char*> cases[] = {
        {{{"type", "paint-cell"}}, "unknown variant `paint-cell`, expected one of `edit-cell`, `edit-header`, "
                                   "`clear-cell`, `clear-selection`, `delete-rows`, `delete-columns`, `add-row`, "
                                   "`add-column`, `move-rows`, `move-columns`"},
        {{{"type", "edit-cell"}, {"rowIndex", 0}, {"newValue", "x"}}, "missing field `colIndex`"},
        {{{"type", "delete-rows"}, {"start", -1}, {"end", 0}}, "invalid type: integer `-1`, expected usize"},
        {{{"type", "move-rows"}, {"start", 0}, {"end", 0}, {"direction", 4294967296}},
         "invalid value: integer `4294967296`, expected i32"},
        {{{"type", "edit-header"}, {"colIndex", 0}, {"newValue", 5}}, "invalid type: integer `5`, expected a string"},
    };
    for (const auto& [mutation, reason] : cases) {
        EXPECT_EQ(error_of("csv_mutate", {{"mutation", mutation}}),
                  std::string("invalid args `mutation` for command `csv_mutate`: ") + reason);
    }
    // Version 1 is what the parse gave, so none of the refused mutations counted as a change. An
    // end of 5 is accepted although the table has one row.
    EXPECT_EQ(value_of("csv_get_rows", {{"start", 0}, {"end", 5}})["version"], 1);
}

TEST_F(CsvCommandsTest, EditsUndoAndFlushThroughTheCommands) {
    open_table("a,b\r\n1,2\r\n");
    // The mirror is the table written anew: CRLF becomes LF, the final line break is gone, and the
    // value is quoted because it holds the delimiter.
    EXPECT_EQ(edit(0, 1, "x,y")["mirrorText"], "a,b\n1,\"x,y\"");
    // Row -1 is the header, and row 0 is the first row of data.
    EXPECT_EQ(value_of("csv_get_cell", {{"rowIndex", -1}, {"colIndex", 1}}), "b");
    EXPECT_EQ(value_of("csv_get_cell", {{"rowIndex", 0}, {"colIndex", 1}}), "x,y");
    const Json undone = value_of("csv_undo");
    EXPECT_EQ(undone["mirrorUserEvent"], "undo.table");
    // The parse gave version 1 and the edit 2. Undoing counts as a further change and gives 3, so
    // the version does not go back with the content.
    EXPECT_EQ(undone["snapshot"]["version"], 3);
    // The one edit is already undone. An undo with nothing left is answered with applied false and
    // is not an error.
    EXPECT_FALSE(value_of("csv_undo")["applied"].get<bool>());

    auto flushed = invoke("csv_flush_text");
    ASSERT_TRUE(flushed.ok);
    EXPECT_EQ(flushed.outcome.kind(), Outcome::Kind::Bytes);
    // The old value is back, but the text keeps the table's own form, with LF and no final line
    // break, and not the CRLF it was opened with.
    EXPECT_EQ(flushed.outcome.data(), "a,b\n1,2");
}

TEST_F(CsvCommandsTest, CopyUsesTheDocumentsLineEnding) {
    // Sets the line ending of the window's document. The copy takes it from there, since the text
    // opened below uses LF.
    ASSERT_TRUE(invoke("autosave_activate_untitled", {{"languageHint", "csv"}, {"eol", "crlf"}, {"encoding", "utf-8"}}).ok);
    open_table("name,age\nann,30\nbo,4");  // 20 bytes
    // The two line breaks grow by one byte each, so 20 bytes become 22.
    EXPECT_EQ(value_of("csv_copy_to_clipboard"), Json::parse(R"({"version":1,"byteLength":22})"));
    EXPECT_EQ(app_->clipboard, "name,age\r\nann,30\r\nbo,4");
}

TEST_F(CsvCommandsTest, SessionsBelongToTheirWindowUntilDisposedOrClosed) {
    open_table("a\n1", "main");
    open_table("b\n2", "second");
    // Gives the main window a change that could be undone, which the second parse below has to
    // discard.
    edit(0, 0, "changed", "main");

    // Cancel leaves the session; a new parse replaces it with its history.
    EXPECT_TRUE(value_of("csv_cancel").is_null());
    EXPECT_EQ(value_of("csv_get_rows", {{"start", 0}, {"end", 0}})["rows"], Json::parse(R"([["changed"]])"));
    open_table("a\n1", "main");
    // The text is the same as before, yet nothing can be undone: the history went with the
    // replaced session.
    EXPECT_FALSE(value_of("csv_undo")["applied"].get<bool>());

    EXPECT_TRUE(value_of("csv_dispose", Json::object(), "second").is_null());
    EXPECT_EQ(error_of("csv_get_cell", {{"rowIndex", 0}, {"colIndex", 0}}, "second"), "No active CSV session for this window.");
    // Disposing the second window's session leaves the main one in place, with the value from its
    // latest parse.
    EXPECT_EQ(value_of("csv_get_cell", {{"rowIndex", 0}, {"colIndex", 0}}), "1");

    // Closing the window frees its session.
    shell_hooks().window_destroyed(*app_, "main");
    // The second window's session was disposed above, so closing the main window leaves none.
    EXPECT_EQ(tables_->session_count(), 0u);
}

TEST_F(CsvCommandsTest, WindowTextIsTheParsedTextUntilTheFirstChange) {
    EXPECT_FALSE(tables_->window_csv_text("main"));
    // Blank lines, spaces and CRLF are all things a rewritten table would change, so the
    // comparison below shows whether the original text was kept.
    const std::string text = "\n a;b \r\n1;2\r\n\r\n";
    open_table(text);
    auto first = tables_->window_csv_text("main");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->version, 1u);
    EXPECT_EQ(*first->text, text);

    // Without a user event the mirror is stale; the saving side gets the table written anew.
    ASSERT_TRUE(invoke("csv_mutate", {{"mutation", {{"type", "edit-cell"}, {"rowIndex", 0}, {"colIndex", 0}, {"newValue", "9"}}}}).ok);
    auto second = tables_->window_csv_text("main");
    EXPECT_EQ(second->version, 2u);
    // The rewritten text has lost the blank lines and the space before "a" and uses LF. The
    // semicolon and the space after "b" stay.
    EXPECT_EQ(*second->text, "a;b \n9;2");
}

TEST_F(CsvCommandsTest, ADisposeDuringTheParseStoresNothing) {
    std::string text = "id\n";
    // Progress was reported at 50,000 rows above, so 60,000 rows make sure that the callback runs
    // in the middle of the parse. A shorter text would finish without calling it.
    for (int i = 0; i < 60'000; ++i) text += "r\n";
    // No session exists yet when the callback runs, so dispose has to reach the running parse and
    // stop it from storing one.
    auto parsed = tables_->initialize("main", text, [&](std::uint64_t) { tables_->dispose("main"); });
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "CSV parsing cancelled.");
    EXPECT_EQ(tables_->session_count(), 0u);
    // A cancelled parse also removes its own entry from the running ones.
    EXPECT_EQ(tables_->running_parse_count(), 0u);
}

TEST_F(CsvCommandsTest, AParseOvertakenByANewerOneKeepsTheNewerSession) {
    std::string text = "old\n";
    for (int i = 0; i < 60'000; ++i) text += "r\n";
    // Keeps the newer parse to a single start, even if progress is reported more than once.
    bool started_newer = false;
    auto older = tables_->initialize("main", text, [&](std::uint64_t) {
        if (started_newer) return;
        started_newer = true;
        // Runs to its end inside the callback, before the older parse goes on. When that one
        // resumes, a newer session is already stored and must not be overwritten.
        ASSERT_TRUE(tables_->initialize("main", "new\n1", {}));
    });
    ASSERT_FALSE(older);
    EXPECT_EQ(older.error(), "CSV parsing cancelled.");
    // Row -1 is the header: it reads "new", so the result of the older parse was thrown away.
    EXPECT_EQ(value_of("csv_get_cell", {{"rowIndex", -1}, {"colIndex", 0}}), "new");
    EXPECT_EQ(tables_->running_parse_count(), 0u);
}

}  // namespace
}  // namespace vornalith::testing

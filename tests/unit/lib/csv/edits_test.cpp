/*
 * Runs table edits through a CsvSession and compares the text it mirrors after the edit, after
 * undo and after redo. A table of cases covers each kind of edit, including those that must change
 * nothing; separate tests cover padding limits, the two limits on the history and the clamping of
 * reads. Rows may be shorter or longer than the header, and many expectations depend on such
 * ragged rows keeping their own length.
 */
#include <gtest/gtest.h>

#include "csv/serializer.h"
#include "csv_test_util.h"

namespace vornalith::csv {
namespace {

using K = CsvMutationKind;
using testing::parse_session;
using testing::rows_of;
using testing::selection;
using testing::span_request;

CsvMutationRequest cell_request(K kind, std::uint64_t row, std::uint64_t col, std::string value = "") {
    CsvMutationRequest q;
    q.kind = kind;
    q.row_index = row;
    q.col_index = col;
    q.new_value = std::move(value);
    return q;
}

// One edit on a freshly parsed table. A null `after` also demands that version and history stay
// untouched.
struct EditCase {
    const char* name;
    std::string text;
    CsvMutationRequest request;
    const char* after;  // the mirror text after the edit; nullptr: nothing planned
    const char* undone = nullptr;  // the mirror text after undo, when it is not the text before
};

TEST(CsvEdits, EveryKindWithUndoAndRedo) {
    // Row and column ranges include their end and are cut to the table: deleting rows 1 to the
    // largest index of two rows leaves only row 0, so the end must not wrap when one is added. An
    // added column goes to the end of a row too short to reach it: inserting at 2 turns "4" into
    // "4,". Moving a column leaves a row alone that has no cell to swap with, and a direction of 7
    // still moves by one place. A lone empty cell is written as "" in quotes, as a bare empty line
    // would read as blank.
    const EditCase cases[] = {
        {"edit-cell", "a,b\n1,2", cell_request(K::EditCell, 0, 1, "x"), "a,b\n1,x"},
        {"edit-cell with the same value", "a,b\n1,2", cell_request(K::EditCell, 0, 1, "2"), nullptr},
        {"edit-cell pads a short row", "a,b,c,d,e,f\n1,2,3", cell_request(K::EditCell, 0, 5, "x"),
         "a,b,c,d,e,f\n1,2,3,,,x"},
        {"edit-cell on a missing row", "a,b\n1,2", cell_request(K::EditCell, 7, 0, "x"), nullptr},
        {"edit-cell far past the width", "a,b\n1,2", cell_request(K::EditCell, 0, std::uint64_t{1} << 32, "x"), nullptr},
        {"edit-header pads only the header", "a,b\n1,2", cell_request(K::EditHeader, 0, 4, "H"), "a,b,,,H\n1,2"},
        {"clear-cell", "a,b\n1,2", cell_request(K::ClearCell, 0, 0), "a,b\n,2"},
        {"clear-cell on an empty cell", "a,b\n,2", cell_request(K::ClearCell, 0, 0), nullptr},
        {"clear-cell on a missing cell", "a,b\n1", cell_request(K::ClearCell, 0, 3), nullptr},
        // A cleared range keeps its width through undo: the texts come back, the padding stays.
        {"clear-selection pads the rows", "a,b,c,d\n1,2\n3,4", selection(0, 1, 0, 3), "a,b,c,d\n,,,\n,,,",
         "a,b,c,d\n1,2,,\n3,4,,"},
        {"clear-selection pads past the header", "h1,h2\nA,B\nC,D\nE,F", selection(0, 1, 0, 3),
         "h1,h2\n,,,\n,,,\nE,F", "h1,h2\nA,B,,\nC,D,,\nE,F"},
        {"clear-selection cut to the rows", "a,b\n1,2", selection(0, std::uint64_t{1} << 40, 1, 2), "a,b\n1,,",
         "a,b\n1,2,"},
        {"clear-selection of empty cells", "a,b\n,\n,", selection(0, 1, 0, 1), nullptr},
        {"clear-selection reversed", "a,b\n1,2", selection(1, 0, 0, 1), nullptr},
        {"delete-rows", "a\n1\n2\n3\n4", span_request(K::DeleteRows, 1, 2), "a\n1\n4"},
        {"delete-rows past the end", "a\n1\n2\n3\n4\n5", span_request(K::DeleteRows, 10, 20), nullptr},
        {"delete-rows to the largest index", "a\n1\n2", span_request(K::DeleteRows, 1, ~std::uint64_t{0}), "a\n1"},
        {"delete-columns", "a,b,c\n1,2,3\n4", span_request(K::DeleteColumns, 1, 1), "a,c\n1,3\n4"},
        {"delete-columns of every column", "a,b\n1,2,3\n4", span_request(K::DeleteColumns, 0, 9), "\"\""},
        {"delete-columns past the header", "a,b\n1,2,3", span_request(K::DeleteColumns, 2, 3), nullptr},
        {"add-row past the end", "a,b\n1,2\n3,4\n5,6", span_request(K::AddRow, 99, 0), "a,b\n1,2\n3,4\n5,6\n,"},
        {"add-row in the middle", "a\n1\n2", span_request(K::AddRow, 1, 0), "a\n1\n\"\"\n2"},
        {"add-column without rows", "a,b", span_request(K::AddColumn, 1, 0), "a,,b\n\"\""},
        {"add-column", "a,b\n1,2\n3", span_request(K::AddColumn, 9, 0), "a,b,\n1,2,\n3,"},
        {"move-rows down", "h\nr0\nr1\nr2\nr3", span_request(K::MoveRows, 1, 2, 1), "h\nr0\nr3\nr1\nr2"},
        {"move-rows by one place only", "h\nr0\nr1\nr2\nr3", span_request(K::MoveRows, 1, 2, 7), "h\nr0\nr3\nr1\nr2"},
        {"move-rows up", "h\nr0\nr1\nr2", span_request(K::MoveRows, 2, 2, -1), "h\nr0\nr2\nr1"},
        {"move-rows of the first row up", "h\nr0\nr1", span_request(K::MoveRows, 0, 0, -1), nullptr},
        {"move-rows of the last row down", "h\nr0\nr1", span_request(K::MoveRows, 1, 1, 1), nullptr},
        {"move-columns right", "a,b,c\n1,2,3\n4", span_request(K::MoveColumns, 0, 0, 1), "b,a,c\n2,1,3\n4"},
        {"move-columns left", "a,b,c\n1,2,3", span_request(K::MoveColumns, 1, 2, -1), "b,c,a\n2,3,1"},
        {"move-columns of a short row", "a,b,c\n1", span_request(K::MoveColumns, 0, 0, 1), "b,a,c\n1"},
        {"add-column on ragged rows", "a,b,c\n1,2,3\n4", span_request(K::AddColumn, 2, 0), "a,b,,c\n1,2,,3\n4,"},
        {"move-columns past the header", "a,b\n1,2", span_request(K::MoveColumns, 1, 1, 1), nullptr},
    };
    for (const auto& c : cases) {
        CsvSession session = parse_session(c.text);
        // Undo is compared with the writer's own text for the parsed table, not with the case's
        // input, which need not be written the same way.
        const std::string before = serialize_csv(session.table(), session.delimiter());
        const CsvMutationResult edited = session.mutate(c.request, std::string("input"));
        EXPECT_EQ(edited.applied, c.after != nullptr) << c.name;
        // The checks do not stop the test, so a mismatch skips to the next case before a missing
        // mirror text could be dereferenced.
        if (edited.applied != (c.after != nullptr)) continue;
        if (!c.after) {
            EXPECT_EQ(edited.snapshot.version, 1u) << c.name;
            EXPECT_EQ(edited.mirror_text, nullptr) << c.name;
            EXPECT_EQ(session.undo_depth(), 0u) << c.name;
            continue;
        }
        EXPECT_NE(edited.mirror_text, nullptr) << c.name;
        if (!edited.mirror_text) continue;
        EXPECT_EQ(*edited.mirror_text, c.after) << c.name;
        EXPECT_EQ(edited.mirror_user_event, "input") << c.name;
        EXPECT_EQ(edited.snapshot.version, 2u) << c.name;

        const CsvMutationResult undone = session.undo();
        EXPECT_TRUE(undone.applied) << c.name;
        if (!undone.applied) continue;
        // Most edits come back exactly; a cleared range keeps its padding, so "1,2" cleared over
        // four columns is undone to "1,2,,".
        EXPECT_EQ(*undone.mirror_text, c.undone ? c.undone : before) << c.name;
        EXPECT_EQ(undone.mirror_user_event, "undo.table") << c.name;

        const CsvMutationResult redone = session.redo();
        EXPECT_TRUE(redone.applied) << c.name;
        if (!redone.applied) continue;
        EXPECT_EQ(*redone.mirror_text, c.after) << c.name;
        EXPECT_EQ(redone.mirror_user_event, "redo.table") << c.name;
        // Versions only go up: 1 after the parse, 2 after the edit, 3 after undo and 4 after redo.
        // Undo does not bring back the earlier number.
        EXPECT_EQ(redone.snapshot.version, 4u) << c.name;
    }
}

TEST(CsvEdits, ClearSelectionPadsNoFurtherThanACellEditMay) {
    CsvSession session = parse_session("a,b\n1,2");
    // A range this wide is cut to the limit and still applied, whereas a single cell edit far past
    // the width is refused.
    ASSERT_TRUE(session.mutate(selection(0, 0, 0, std::uint64_t{1} << 40), std::nullopt).applied);
    EXPECT_EQ(session.table().row_length(0), kCsvMaxNewColumns);
    session.undo();
    EXPECT_EQ(session.table().cell(0, 0), "1");
    EXPECT_EQ(session.table().cell(0, 1), "2");
    // Undo restores the texts but does not shrink the row again.
    EXPECT_EQ(session.table().row_length(0), kCsvMaxNewColumns);
}

TEST(CsvEdits, UndoOfDeletingEveryColumnBringsBackWholeRows) {
    CsvSession session = parse_session("a,b\n1,2,3\n4");
    // Columns 0 and 1 are the whole header, so the rows go too, including the third cell of the
    // first row, which has no header above it. Undo therefore needs the complete rows, not just
    // the cells under the deleted columns.
    session.mutate(span_request(K::DeleteColumns, 0, 1), std::nullopt);
    EXPECT_EQ(session.table().row_count(), 0u);
    session.undo();
    EXPECT_EQ(rows_of(session.table()), (testing::Rows{{"1", "2", "3"}, {"4"}}));
}

TEST(CsvEdits, HistoryKeepsTheNewestTwoHundredSteps) {
    CsvSession session = parse_session("a\n0");
    // 201 edits are one more than the history holds, so the step from "0" to "1" is dropped and
    // 200 undos end at "1".
    for (int i = 1; i <= 201; ++i) ASSERT_TRUE(session.mutate(cell_request(K::EditCell, 0, 0, std::to_string(i)), std::nullopt).applied);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(session.undo().applied) << i;
    EXPECT_FALSE(session.undo().applied);
    EXPECT_EQ(session.table().cell(0, 0), "1");  // the first edit could no longer be undone

    // A new edit drops what could be redone.
    session.mutate(cell_request(K::EditCell, 0, 0, "new"), std::nullopt);
    // The 200 undone steps were all open to redo until the edit above. A redo with nothing to do
    // reports neither a mirror text nor an event.
    const CsvMutationResult redo = session.redo();
    EXPECT_FALSE(redo.applied);
    EXPECT_EQ(redo.mirror_text, nullptr);
    EXPECT_EQ(redo.mirror_user_event, std::nullopt);
}

TEST(CsvEdits, HistoryDropsTheOldestStepsOverItsMemoryLimit) {
    CsvSession session = parse_session("a\n0");
    // Each of the three steps has one value of about a third of the limit, as its new or its old
    // text. Two steps fit; the third, with its extra "z" and the short values, goes over.
    const std::string big(kCsvHistoryByteLimit / 3, 'x');
    session.mutate(cell_request(K::EditCell, 0, 0, big), std::nullopt);
    session.mutate(cell_request(K::EditCell, 0, 0, "y"), std::nullopt);
    EXPECT_EQ(session.undo_depth(), 2u);
    session.mutate(cell_request(K::EditCell, 0, 0, big + "z"), std::nullopt);
    EXPECT_LE(session.history_bytes(), kCsvHistoryByteLimit);
    EXPECT_EQ(session.undo_depth(), 2u);  // the first step went
    session.undo();
    session.undo();
    // The two remaining undos go from the last value to "y" and then to `big`; "0" is out of
    // reach. Comparing inside EXPECT_TRUE keeps a failure from printing the huge strings.
    EXPECT_TRUE(session.table().cell(0, 0) == big);
    EXPECT_FALSE(session.undo().applied);
}

TEST(CsvEdits, RowPagesAndCellsClampToTheTable) {
    CsvSession session = parse_session("h1,h2\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9,x");
    // Start, end, expected page start and row count, for ten rows. A start past the end is cut to
    // the row count, so 50 gives 10 and no rows; a reversed range keeps its start and is empty; 2
    // to 4 gives three rows.
    const std::tuple<std::uint64_t, std::uint64_t, std::size_t, std::size_t> pages[] = {
        {8, 3, 8, 0}, {50, 60, 10, 0}, {2, 4, 2, 3}, {9, ~std::uint64_t{0}, 9, 1}, {0, 0, 0, 1},
    };
    for (const auto& [start, end, page_start, count] : pages) {
        const CsvRowsPage page = session.rows(start, end);
        EXPECT_EQ(page.start, page_start) << start << ".." << end;
        EXPECT_EQ(page.rows.size(), count) << start << ".." << end;
        EXPECT_EQ(page.version, 1u);
    }
    EXPECT_EQ(session.rows(9, 9).rows[0], (std::vector<std::string>{"9", "x"}));
    // Row -1 is the header. Any other position outside the table, such as column 2 of a two-cell
    // row, reads as an empty string rather than failing.
    EXPECT_EQ(session.cell(-1, 0), "h1");
    EXPECT_EQ(session.cell(-2, 0), "");
    EXPECT_EQ(session.cell(9, 1), "x");
    EXPECT_EQ(session.cell(9, 2), "");
    EXPECT_EQ(session.cell(99, 0), "");
}

}  // namespace
}  // namespace vornalith::csv

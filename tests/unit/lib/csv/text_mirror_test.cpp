/*
 * Checks how a session turns its table back into text and when it does so. An unchanged session
 * hands back the parsed text; after a change the text is written anew, either within the mutation,
 * when the session is small enough for a live mirror and the caller passes a user event, or at the
 * next call of text(). The version of the text against that of the session tells whether the text
 * is stale. Written text is parsed again, or compared with a full serialize_csv, to show that
 * nothing was lost.
 */
#include <gtest/gtest.h>

#include "csv/serializer.h"
#include "csv_test_util.h"

namespace vornalith::csv {
namespace {

using testing::parse_session;

// The step test also uses this for header edits and clears, by replacing the kind afterwards.
CsvMutationRequest edit(std::uint64_t row, std::uint64_t col, std::string value) {
    CsvMutationRequest q;
    q.kind = CsvMutationKind::EditCell;
    q.row_index = row;
    q.col_index = col;
    q.new_value = std::move(value);
    return q;
}

// The edit lands in row 0 at this column, and the written text is the whole text expected
// afterwards, not just the changed record.
struct WriteCase {
    const char* name;
    std::string text;
    std::uint64_t col;
    std::string value;
    const char* written;
    bool reads_back = true;  // false: a row of separators only is skipped when read
};

TEST(CsvText, WriterQuotesOnlyWhereNeeded) {
    // Quotes appear where reading back would otherwise change the table. A lone empty cell would
    // be a blank line, which the parser skips, so it is written as a quoted empty field; a space
    // at the very end of the text would be trimmed, while the spaces of 3.5 in mid-record are kept
    // bare. Header cells are quoted for other candidate delimiters too, since the header line
    // decides the delimiter on reading.
    const WriteCase cases[] = {
        {"a quote", "a,b\n1,2", 1, "say \"hi\"", "a,b\n1,\"say \"\"hi\"\"\""},
        {"a comma under commas", "a,b\n1,2", 1, "x,y", "a,b\n1,\"x,y\""},
        {"a comma under semicolons", "a;b\n1;2", 1, "x,y", "a;b\n1;x,y"},
        {"a line break", "a,b\n1,2", 1, "x\ny", "a,b\n1,\"x\ny\""},
        {"a carriage return", "a,b\n1,2", 1, "x\ry", "a,b\n1,\"x\ry\""},
        {"spaces and numbers bare", "a,b,c\n1,2,3", 1, " 3.5 ", "a,b,c\n1, 3.5 ,3"},
        {"a tab under tabs", "a\tb\n1\t2", 1, "x\ty", "a\tb\n1\t\"x\ty\""},
        {"one empty cell", "a\n1\n2", 0, "", "a\n\"\"\n2"},
        {"two empty cells", "a,b\n1,\n3,4", 0, "", "a,b\n,\n3,4", false},
        {"white space at the ends of the text", "a,b\n1,2", 1, "3 ", "a,b\n1,\"3 \""},
        {"header cells with other candidates", "\"x;y\",\"p|q\",r\n1,2,3", 2, "9", "\"x;y\",\"p|q\",r\n1,2,9"},
        {"ragged rows keep their lengths", "a,b,c\n1,2\n3,4,5", 0, "x", "a,b,c\nx,2\n3,4,5"},
        {"quoted fields of the source stay quoted", "a,b\n\"x,y\",\"p\"\"q\"\n\"plain\",2", 1, "z",
         "a,b\n\"x,y\",z\nplain,2"},
        {"white space and blank lines go", " a,b\r\n\r\n1,2\r\n\r\n3,4 \r\n", 1, "9", "a,b\n1,9\n3,4"},
    };
    for (const auto& c : cases) {
        CsvSession session = parse_session(c.text);
        const auto result = session.mutate(edit(0, c.col, c.value), std::string("input"));
        EXPECT_TRUE(result.applied || c.value.empty()) << c.name;
        EXPECT_EQ(*session.text(), c.written) << c.name;
        if (!c.reads_back) continue;
        // What was written reads back as the same table.
        CsvSession again = parse_session(*session.text());
        EXPECT_EQ(testing::headers_of(again.table()), testing::headers_of(session.table())) << c.name;
        EXPECT_EQ(testing::rows_of(again.table()), testing::rows_of(session.table())) << c.name;
    }
}

TEST(CsvText, UnchangedSessionGivesBackTheParsedTextExactly) {
    // The writer would drop these blank lines, the CRLF line ends and the quotes around b, so an
    // exact match shows that it did not run.
    const std::string text = "\r\n a;\"b\"\r\n1;2\r\n\r\n";
    CsvSession session = parse_session(text);
    EXPECT_EQ(session.version(), 1u);
    EXPECT_EQ(*session.text(), text);
    EXPECT_EQ(session.text(), session.text());  // the same buffer, not a copy
}

TEST(CsvText, LiveMirrorFollowsEveryChangeWithAUserEvent) {
    CsvSession session = parse_session("a,b\n1,2");
    ASSERT_TRUE(session.live_mirror_enabled());

    // Without a user event the table moves to version 2 while the text stays at 1; the call of
    // text() below writes it and brings the two level.
    const auto silent = session.mutate(edit(0, 0, "x"), std::nullopt);
    EXPECT_TRUE(silent.applied);
    EXPECT_EQ(silent.mirror_text, nullptr);
    EXPECT_EQ(session.text_version(), 1u);  // stale until asked for
    EXPECT_EQ(*session.text(), "a,b\nx,2");
    EXPECT_EQ(session.text_version(), 2u);

    const auto mirrored = session.mutate(edit(0, 1, "y"), std::string("table.edit"));
    EXPECT_EQ(*mirrored.mirror_text, "a,b\nx,y");
    EXPECT_EQ(mirrored.mirror_user_event, "table.edit");
    EXPECT_EQ(session.text_version(), session.version());
}

std::string rows_text(std::size_t count) {
    std::string text = "id,name\n";
    for (std::size_t i = 0; i < count; ++i) text += std::to_string(i) + ",n\n";
    return text;
}

TEST(CsvText, NoLiveMirrorAboveTheRowOrByteLimit) {
    // The row limit is inclusive: 100,000 rows still mirror. The third text exceeds the byte limit
    // by the two bytes of its header line.
    const std::pair<std::string, bool> cases[] = {
        {rows_text(100'000), true},
        {rows_text(100'001), false},
        {"a\n" + std::string(kCsvLiveMirrorMaxBytes, 'x'), false},
        {std::string(1000, ' '), true},
    };
    for (const auto& [text, live] : cases) EXPECT_EQ(parse_session(text).live_mirror_enabled(), live) << text.size();

    CsvSession big = parse_session(rows_text(100'001));
    const auto edited = big.mutate(edit(5, 1, "z"), std::string("input"));
    EXPECT_TRUE(edited.applied);
    EXPECT_EQ(edited.mirror_text, nullptr);
    // Above the limit an edit leaves the session with no text version at all, where a small
    // session keeps its old number until the text is asked for.
    EXPECT_EQ(big.text_version(), kCsvNoTextVersion);
    const auto undone = big.undo();
    EXPECT_EQ(undone.mirror_text, nullptr);
    EXPECT_EQ(undone.mirror_user_event, std::nullopt);

    // Written once per version: two reads share one text.
    const auto first = big.text();
    EXPECT_EQ(first, big.text());
    EXPECT_EQ(big.text_version(), big.version());
    EXPECT_TRUE(first->starts_with("id,name\n0,n\n"));
}

TEST(CsvText, CellEditsRewriteOnlyTheirRecordAndMatchAFullWrite) {
    CsvSession session = parse_session("a,b\n1,2\n3,4\n5,6");
    struct Step {
        CsvMutationKind kind;
        std::uint64_t row, col;
        const char* value;
    };
    // The order matters, as the steps build on each other. Once column 4 of row 2 is filled, "last
    // " is no longer the end of the text and needs no quotes, so a rewrite of that record must
    // reconsider its other cells as well.
    const Step steps[] = {
        {CsvMutationKind::EditCell, 0, 0, "x"},          // the first change writes the whole text
        {CsvMutationKind::EditCell, 1, 1, "long, quoted \"text\""},
        {CsvMutationKind::EditCell, 2, 1, "last "},      // the last cell: quoted for its space
        {CsvMutationKind::EditHeader, 0, 0, " head"},    // the first cell: quoted for its space
        {CsvMutationKind::EditCell, 2, 4, "padded"},
        {CsvMutationKind::ClearCell, 1, 1, ""},
        {CsvMutationKind::EditHeader, 0, 3, "h"},
        {CsvMutationKind::EditCell, 0, 1, ""},
    };
    for (const Step& step : steps) {
        CsvMutationRequest q = edit(step.row, step.col, step.value);
        q.kind = step.kind;
        const auto result = session.mutate(q, std::string("input"));
        EXPECT_TRUE(result.applied) << step.value;
        // A refused step has no mirror text to rely on, so the comparison below is skipped.
        if (!result.applied) continue;
        EXPECT_EQ(*result.mirror_text, serialize_csv(session.table(), session.delimiter())) << step.value;
    }
    // One undo for each of the eight steps. Every one must bring a mirror text, although undo() is
    // given no user event.
    for (int i = 0; i < 8; ++i) {
        const auto undone = session.undo();
        EXPECT_EQ(*undone.mirror_text, serialize_csv(session.table(), session.delimiter())) << i;
    }
    EXPECT_EQ(*session.text(), "a,b\n1,2\n3,4\n5,6");
}

TEST(CsvText, AOneColumnTableReadsBackWithItsCommas) {
    CsvSession session = parse_session("name\tnote\nA\tx, y");
    CsvMutationRequest q;
    q.kind = CsvMutationKind::DeleteColumns;
    q.start = 0;
    q.end = 0;
    ASSERT_TRUE(session.mutate(q, std::nullopt).applied);
    // The session still separates by tabs, but the header "note" holds no delimiter, so a reader
    // falls back to the comma. Left bare, "x, y" would then be read as two cells.
    EXPECT_EQ(*session.text(), "note\n\"x, y\"");
    CsvSession again = parse_session(*session.text());
    EXPECT_EQ(testing::rows_of(again.table()), testing::rows_of(session.table()));
}

TEST(CsvText, DeletingEveryColumnLeavesTheEmptyHeaderRecord) {
    CsvSession session = parse_session("a,b\n1,2");
    CsvMutationRequest q;
    q.kind = CsvMutationKind::DeleteColumns;
    // Start and end are both inclusive, so 0 to 1 removes both columns, and the rows go with them.
    q.start = 0;
    q.end = 1;
    session.mutate(q, std::nullopt);
    EXPECT_EQ(*session.text(), "\"\"");
    EXPECT_EQ(session.table().row_count(), 0u);
}

}  // namespace
}  // namespace vornalith::csv

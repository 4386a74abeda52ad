/*
 * Checks how CSV text becomes a table: finding the delimiter, splitting records and quoted fields,
 * skipping blank records, trimming, reporting progress and cancelling. Several tests walk a list
 * of cases and compare the parsed table with plain vectors of strings. The control object passed
 * to parse_csv carries a progress callback and a pointer to a cancel flag; the cancel test joins
 * the two by letting the callback raise the flag of its own parse.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "csv/parser.h"
#include "csv_test_util.h"

namespace vornalith::csv {
namespace {

using testing::headers_of;
using testing::Rows;
using testing::rows_of;

struct DelimiterCase {
    const char* line;
    char expected;
};

TEST(CsvDelimiter, CountsCandidatesOutsideQuotes) {
    const DelimiterCase cases[] = {
        {"a,b,c", ','},
        {"a;b;c", ';'},
        {"a\tb\tc", '\t'},
        {"a|b|c", '|'},
        {"a:b", ':'},
        {"a~b", '~'},
        {"a,b;c,d;e", ';'},                           // a tie goes to the later candidate
        {"\"x,y\";z", ';'},                           // the only comma is quoted
        {"\"Name, full\";\"City, ST\";Age", ';'},     // header with commas inside a semicolon file
        {"a,b,c;d", ','},
        {"plain header", ','},                        // no candidate
        {"", ','},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_csv_delimiter(c.line), c.expected) << c.line;
}

// The delimiter is the one the parser must find for itself. Rows are expected at their own
// lengths: under the header a,b,c the records 1 and 1,2,3,4 stay one and four cells long.
struct ParseCase {
    const char* name;
    std::string text;
    char delimiter;
    std::vector<std::string> headers;
    Rows rows;
};

TEST(CsvParse, TablesOfTexts) {
    // Records of white space and separators only are dropped before the header is chosen as well
    // as between rows. A leading tab survives the trim, because in tab-separated text it marks an
    // empty first field.
    const ParseCase cases[] = {
        {"empty", "", ',', {}, {}},
        {"white space only", " \r\n\n\t \n", ',', {}, {}},
        {"simple", "a,b\n1,2", ',', {"a", "b"}, {{"1", "2"}}},
        {"CRLF", "a,b\r\n1,2\r\n", ',', {"a", "b"}, {{"1", "2"}}},
        {"CR only", "a,b\r1,2\r", ',', {"a", "b"}, {{"1", "2"}}},
        {"header only", "a;b;c", ';', {"a", "b", "c"}, {}},
        {"no candidate", "title\nx,y", ',', {"title"}, {{"x", "y"}}},
        {"leading blank lines", "\n\n  \na;b\n1;2", ';', {"a", "b"}, {{"1", "2"}}},
        {"blank and separator records", ",,\n  \na,b\n\n,,\n  , \n1,2\n\n", ',', {"a", "b"}, {{"1", "2"}}},
        {"quoted delimiters, quotes and line breaks",
         "a,b\n\"x,y\",\"he said \"\"hi\"\"\"\n\"line1\r\nline2\",z", ',', {"a", "b"},
         {{"x,y", "he said \"hi\""}, {"line1\r\nline2", "z"}}},
        {"ragged rows", "a,b,c\n1\n1,2,3,4", ',', {"a", "b", "c"}, {{"1"}, {"1", "2", "3", "4"}}},
        {"byte-order mark", "\xEF\xBB\xBF" "a,b\n1,2", ',', {"a", "b"}, {{"1", "2"}}},
        {"unclosed quote runs to the end", "a,b\n\"open,x\n1,2", ',', {"a", "b"}, {{"open,x\n1,2"}}},
        {"text after a closing quote", "a,b\n\"x\"y,2", ',', {"a", "b"}, {{"xy", "2"}}},
        {"quote inside a bare field", "a,b\nsay \"x\",2", ',', {"a", "b"}, {{"say \"x\"", "2"}}},
        {"empty quoted field", "a,b\n\"\",2", ',', {"a", "b"}, {{"", "2"}}},
        {"TSV leading empty field", "\tQ1\tQ2\nNorth\t10\t20", '\t', {"", "Q1", "Q2"}, {{"North", "10", "20"}}},
        {"TSV trailing empty field", "a\tb\n1\t", '\t', {"a", "b"}, {{"1", ""}}},
        {"spaces kept inside the text", "  a , b \n 1 , 2 ", ',', {"a ", " b "}, {{" 1 ", " 2"}}},
        {"Unicode white space around the text", "\xC2\xA0" "a,b\n1,2\xE3\x80\x80", ',', {"a", "b"}, {{"1", "2"}}},
        {"trailing delimiter", "a,b,\n1,2,", ',', {"a", "b", ""}, {{"1", "2", ""}}},
    };
    for (const auto& c : cases) {
        const ParsedCsv parsed = parse_csv(c.text, {});
        EXPECT_EQ(parsed.delimiter, c.delimiter) << c.name;
        EXPECT_EQ(headers_of(parsed.table), c.headers) << c.name;
        EXPECT_EQ(rows_of(parsed.table), c.rows) << c.name;
        // The text is kept byte for byte, with the byte-order mark and blank lines that the table
        // no longer shows.
        EXPECT_EQ(*parsed.text, c.text) << c.name;
    }
}

std::string numbered_rows(std::size_t count) {
    std::string text = "id,name\n";
    for (std::size_t i = 0; i < count; ++i) text += std::to_string(i) + ",n\n";
    return text;
}

TEST(CsvParse, ReportsProgressEveryFiftyThousandRows) {
    // Reports come at full multiples of 50,000 data rows, header not counted, with no closing
    // report: 100,001 rows give the same two as 100,000.
    const std::pair<std::size_t, std::vector<std::uint64_t>> cases[] = {
        {49'999, {}},
        {100'000, {50'000, 100'000}},
        {100'001, {50'000, 100'000}},
    };
    for (const auto& [rows, expected] : cases) {
        std::vector<std::uint64_t> reports;
        CsvParseControl control;
        control.on_progress = [&](std::uint64_t n) { reports.push_back(n); };
        const ParsedCsv parsed = parse_csv(numbered_rows(rows), control);
        EXPECT_EQ(parsed.table.row_count(), rows);
        EXPECT_EQ(reports, expected) << rows;
    }
}

TEST(CsvParse, CancelFlagEndsTheParse) {
    // Raised before the call, the flag must stop even a text of one row, far below the first
    // progress report.
    std::atomic<bool> cancel{true};
    CsvParseControl control;
    control.cancel = &cancel;
    try {
        parse_csv("a,b\n1,2", control);
        FAIL() << "a cancelled parse answered a table";
    } catch (const CsvError& e) {
        EXPECT_STREQ(e.what(), "CSV parsing cancelled.");
    }

    // Set while the parse runs: the rows read so far are dropped.
    cancel = false;
    // The first report comes at row 50,000, so the text must be longer than that; with fewer rows
    // the callback would not run and the parse would finish normally.
    control.on_progress = [&](std::uint64_t) { cancel = true; };
    EXPECT_THROW(parse_csv(numbered_rows(60'000), control), CsvError);
}

// Trimming stops at a tab, so the space behind the leading tab in the first text stays. The blank
// test does count tabs as white space.
TEST(CsvParse, TrimKeepsTabsAndStripsOtherSpace) {
    EXPECT_EQ(trim_csv_text("\t a\t"), "\t a\t");
    EXPECT_EQ(trim_csv_text(" \r\n\ta\t\r\n "), "\ta\t");
    EXPECT_EQ(trim_csv_text("\xE2\x80\xA8 a \xE2\x80\x83"), "a");
    EXPECT_TRUE(is_blank_field(" \t\xC2\x85\xE2\x80\x8A"));
    EXPECT_FALSE(is_blank_field(" \xE2\x80\x8B"));  // zero-width space is not white space
}

}  // namespace
}  // namespace vornalith::csv

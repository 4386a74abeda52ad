/*
 * Checks the line helpers first and then the detectors for JSON, JSON Lines, CSV, TOML and YAML,
 * which judge a text by its shape, its line counts or a score. Unlike a plain text and answer
 * table, each row also carries the truncated flag, since a text cut off in the middle can't be
 * held to closing brackets or a complete last line.
 */
#include <gtest/gtest.h>

#include "langdetect/detectors.h"
#include "langdetect/language_table.h"
#include "langdetect/line_views.h"

using namespace vornalith::langdetect;

namespace {

struct Case {
    const char* text;
    // Passed straight to the detector: true means the text is only the beginning of a longer one.
    bool truncated;
    bool expected;
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the printed text tells which row
// failed.
void check(CustomDetector detect, std::initializer_list<Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(detect(c.text, c.truncated), c.expected) << c.text;
}

}  // namespace

TEST(LineViews, SplittingTrimmingAndQuotes) {
    // "\r\n" and "\n" both end a line, inner empty lines stay, and a final line feed adds no empty
    // line. The parentheses around the vector keep the macro from splitting its arguments at the
    // commas.
    EXPECT_EQ(split_lines("a\r\nb\n\nc\n"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("a\rb"), std::vector<std::string_view>{"a\rb"});
    EXPECT_EQ(trim("\u00A0\t x \u2003\n"), "x");
    EXPECT_EQ(content_lines(" a \n\n  \n b"), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_EQ(uncommented_lines("# c\nx\n  #y"), std::vector<std::string_view>{"x"});
    EXPECT_EQ(script_lines("* a\n// b\n/* c\nd"), std::vector<std::string_view>{"d"});
    // Indentation is kept here, unlike in content_lines, while carriage returns at the end go.
    EXPECT_EQ(style_lines("a {\n  // x\n  b: 1;\r\r\n# h"), (std::vector<std::string_view>{"a {", "  b: 1;"}));
    EXPECT_EQ(strip_quoted(R"(a,"b,c",d)"), "a,,d");
    // A doubled quote stays inside the field; an unclosed one, as in the next check, swallows the
    // rest of the text.
    EXPECT_EQ(strip_quoted(R"(a,"say ""hi""",d)"), "a,,d");
    EXPECT_EQ(strip_quoted(R"(a,"open,rest)"), "a,");
}

// In the sixth row the escaped quote keeps the string open, so the first "]" is text and the
// second closes the array. Comments are accepted, a trailing comma is not.
TEST(DataDetectors, JsonShape) {
    const std::pair<const char*, bool> cases[] = {
        {"[1, 2, 3]", true},  {"{}", true},       {"{\"a\": [1, {\"b\": 2}]}", true},
        {"[1, 2}", false},    {"{a: 1}", false},  {"[\"x\\\"]\"]", true},
        {"[\"open]", false},  {"[[1]", false},    {"{\"a\": 1}}", false},
        {"[{]]", false},  // balanced by count alone, which the shape test once took
        {"x", false},     {"[1, 2, 3,]", false}, {"{\"a\": 1 /* one */}", true},
    };
    for (const auto& [text, shape] : cases) EXPECT_EQ(has_json_shape(text), shape) << text;
}

// There are two ways to be accepted: the whole text parses, or it opens with a bracket and carries
// a quoted key followed by a colon. {"a" 1} fails both.
TEST(DataDetectors, Json) {
    check(looks_like_json, {
        {"[1, 2, 3]", false, true},
        {"[1, 2, 3}", false, false},                         // broken shape, no quoted key
        {"{a: 1, \"b\": true}", false, true},               // fails the shape test, carries a quoted key
        {"{a: 1, b: 2}", false, false},
        {"{\"name\": \"x\", \"items\": [1, 2", true, true},  // truncated with quoted keys
        {"{\"name\": \"x\",\nconst y = 1", true, false},     // a statement among the first ten lines
        {"{\"a\": 1} // comment", false, true},
        {"{\"a\" 1}", false, false},                         // the shape must parse as JSON
        {"x = {\"a\": 1}", false, false},
    });
}

// Two lines are the minimum, counted after the cut one is dropped: three truncated lines leave
// two, but two leave one and are refused.
TEST(DataDetectors, JsonLines) {
    check(looks_like_jsonl, {
        {"{\"a\": 1}\n{\"a\": 2}", false, true},
        {"{\"a\": 1}", false, false},
        {"{\"a\": 1}\n{\"a\": 2}\n{\"a\": 3, \"b", true, true},  // the cut last line is dropped
        {"{\"a\": 1}\n{\"a\": 2", true, false},
        {"{\"a\": 1}\n[2]\n{}\n[]\n{\"x\": [1]}\n{broken", false, true},  // only five lines are checked
        {"{\"a\": 1}\n{\"a\": 2", false, false},
    });
}

// Quoted fields go before separators are counted, so "x, y",1 becomes ,1 with one comma, like its
// header. In the second table the added line has three bars too, but doesn't open with one.
TEST(DataDetectors, Csv) {
    check(looks_like_csv, {
        {"a,b\n1,2\n3,4", false, false},                     // three lines
        {"a,b\n1,2\n3,4\n5,6", false, true},
        {"name,note\n\"x, y\",1\n\"z\",2\nw,3", false, true},  // quoted commas are not counted
        {"a\tb\tc\n1\t2\t3\n4\t5\t6\n7\t8\t9", false, true},
        {"a;b\n1;2\n3;4\n5;6", false, true},
        {"| a | b |\n| - | - |\n| 1 | 2 |\n| 3 | 4 |", false, false},  // a Markdown table
        {"| a | b |\n| - | - |\n| 1 | 2 |\n| 3 | 4 |\n5 | 6 | 7 |", false, true},
        {"a: 1,2\nb: 3,4\nc: 5,6\nd: 7,8", false, false},    // YAML-like keys
        {"@import x, y;\na,b\nc,d\ne,f", false, false},
        {"a,b\n1,2,3\n4\n5,6,7", false, false},
        {"{a,b}\n1,2\n3,4\n5,6", false, false},
    });
}

// A header lowers the score needed: 3 is enough with one and too little without, where 3 + 2 = 5
// is accepted.
TEST(DataDetectors, Toml) {
    check(looks_like_toml, {
        {"name = \"demo\"\nversion = \"1\"", false, false},              // score 1
        {"[package]\nname = \"demo\"\nversion = \"1\"", false, true},    // score 3
        {"a = true\nb = false", false, false},                            // score 3 without header
        {"a = true\nb = false\nc = 2024-01-31", false, true},             // the date adds 2
        {"[\"a\", \"b\"]\nx = 1", false, false},
        {"[tool]\nx = 1\n$y: 2", false, false},
        {"[a]\nimport os\nx = \"1\"", false, false},
        {"[server]\nhost: x\nport: y\nz = true", false, false},          // colon keys outnumber
        {"# comment\n[[bin]]\nname = \"x\"\npath = \"src/main.rs\"", false, true},
    });
}

// The share of YAML-like lines decides: with a marker 1 of 4 fails and 3 of 5 is accepted, without
// one 1 of 3 fails and 2 of 3 is accepted. The contraction row has keys on 3 of 6 lines, the same
// half as the block scalar row, yet is refused.
TEST(DataDetectors, Yaml) {
    check(looks_like_yaml, {
        {"---\nname: x\nsome words here\nmore words here", false, false},  // marker, but r = 1/4
        {"---\nname: x\nlist:\n  - a\nplain line", false, true},
        {"name: x\nother: y\nplain line", false, true},
        {"name: x\nplain\nplain line", false, false},
        {"description: |\n  text\n  more\nkey: v", false, true},   // block scalar, 2 of 4 lines
        {"a: 1\nb: 2\nc: 3\nI'm here\nyou're there\nit's fine", false, false},  // contractions
        {"$x: 1\na: 2", false, false},
        {"import os\nfor x in y:\n  a: 1", false, false},
        {"a: 1,\nb: 2,\nc: 3", false, false},
        {"body {\n  color: red;\n}\na: b", false, false},
    });
}

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "action_cases.h"
#include "actions/lines.h"

namespace vornalith::transform {
namespace {

using testing::expect_action_cases;
using testing::run_action;
using A = TransformAction;

const std::string kNbsp = "\u00A0", kIdeographicSpace = "\u3000", kLineSeparator = "\u2028";

TEST(LineActions, GiveTextAndNotice) {
    expect_action_cases({
        // Trimming by Unicode White_Space; inner lines untouched.
        {A::text_trim, " \t" + kNbsp + "a \n b" + kIdeographicSpace + "\r\n", "a \n b", "Trimmed whitespace."},
        {A::text_trim, "a", "a", "No leading or trailing whitespace found."},
        // Trailing whitespace keeps CR LF endings; a lone CR at the very end is whitespace.
        {A::text_trim_trailing_whitespace, "x  \r\ny\t\r\n", "x\r\ny\r\n", "Trimmed trailing whitespace."},
        {A::text_trim_trailing_whitespace, "a" + kNbsp + "\nb \r", "a\nb", "Trimmed trailing whitespace."},
        {A::text_trim_trailing_whitespace, "a\r\nb", "a\r\nb", "No trailing whitespace found."},
        // Blank lines made of Unicode spaces collapse to one empty line, also at both ends.
        {A::text_collapse_blank_lines, "x\n \t\n\n\ny", "x\n\ny", "Collapsed blank lines."},
        {A::text_collapse_blank_lines, kIdeographicSpace + "\n" + kNbsp + "\r\na\n\n", "\na\n\n",
         "Collapsed blank lines."},
        {A::text_collapse_blank_lines, "  \n  ", "", "Collapsed blank lines."},
        {A::text_collapse_blank_lines, "  \n", "\n", "Collapsed blank lines."},
        {A::text_collapse_blank_lines, "a\n\nb\n", "a\n\nb\n", "No repeated blank lines found."},
        // CR LF and a lone CR each become one space; the final break becomes a trailing space.
        {A::text_collapse_lines, "a\r\nb\rc", "a b c", "Collapsed lines into one."},
        {A::text_collapse_lines, "a  b\n", "a  b ", "Collapsed lines into one."},
        {A::text_collapse_lines, "one line", "one line", "Text is already on one line."},
        // Plain-line actions answer LF endings and keep a final LF only when there was one.
        {A::text_reverse_lines, "a\n\nb\n", "b\n\na\n", "Reversed line order."},
        {A::text_reverse_lines, "a\n\n", "\na\n", "Reversed line order."},
        {A::text_reverse_lines, "a\r\nb\r\n", "b\na\n", "Reversed line order."},
        {A::text_reverse_lines, "single\n", "single\n", "Text is already reversed."},
        {A::text_reverse_lines, "a\rb", "a\rb", "Text is already reversed."},
        // Byte-wise code-point order: capitals first, the empty line first, no locale.
        {A::text_sort_lines, "B\na\nA\n", "A\nB\na\n", "Sorted lines."},
        {A::text_sort_lines, "b\n\na", "\na\nb", "Sorted lines."},
        {A::text_sort_lines, "\u00e9\nz\nZ\nabcdefghij\nabcdefghi\nabcdefgh", "Z\nabcdefgh\nabcdefghi\nabcdefghij\nz\n\u00e9",
         "Sorted lines."},
        {A::text_sort_lines, "a\r\nb\r\n", "a\nb\n", "Sorted lines."},
        {A::text_sort_lines, "a\nb", "a\nb", "Lines are already sorted."},
        // Exact comparison: case and trailing spaces count; the first occurrence stays.
        {A::text_remove_duplicate_lines, "b\nA\na\nb\nA\n", "b\nA\na\n", "Removed 2 duplicate lines."},
        {A::text_remove_duplicate_lines, "x\nx \nx\r\nx", "x\nx ", "Removed 2 duplicate lines."},
        {A::text_remove_duplicate_lines, "a\na\n", "a\n", "Removed 1 duplicate line."},
        {A::text_remove_duplicate_lines, "a\r\nb\r\n", "a\nb\n", "Removed 0 duplicate lines."},
        {A::text_remove_duplicate_lines, "a\nb", "a\nb", "No duplicate lines found."},
        {A::text_remove_duplicate_lines, "\n\n", "", "Removed 1 duplicate line."},
        {A::text_markdown_quote, "a\r\n\n>b", "> a\r\n> \n> >b", "Added Markdown block-quote prefix."},
        // Grapheme clusters stay whole: combining marks, ZWJ emoji, flags, CR LF.
        {A::text_reverse_string, "e\u0301x", "xe\u0301", "Reversed string."},
        {A::text_reverse_string, "a\U0001F469\u200D\U0001F4BB\U0001F1E9\U0001F1EA\r\n",
         "\r\n\U0001F1E9\U0001F1EA\U0001F469\u200D\U0001F4BBa", "Reversed string."},
        {A::text_reverse_string, "aba", "aba", "Text is already reversed."},
    });
}

TEST(LineActions, EmptyTextIsUnchangedForEveryAction) {
    const std::pair<A, std::string> unchanged[] = {
        {A::text_trim, "No leading or trailing whitespace found."},
        {A::text_trim_trailing_whitespace, "No trailing whitespace found."},
        {A::text_collapse_blank_lines, "No repeated blank lines found."},
        {A::text_collapse_lines, "Text is already on one line."},
        {A::text_reverse_lines, "Text is already reversed."},
        {A::text_sort_lines, "Lines are already sorted."},
        {A::text_remove_duplicate_lines, "No duplicate lines found."},
        {A::text_markdown_quote, "Lines already start with \">\"."},
        {A::text_reverse_string, "Text is already reversed."},
    };
    for (const auto& [action, message] : unchanged) {
        const TransformOutcome outcome = run_action(action, "");
        EXPECT_EQ(outcome.kind, TransformOutcome::Kind::text) << action_identifier(action);
        EXPECT_EQ(outcome.text, "") << action_identifier(action);
        EXPECT_EQ(outcome.message, message);
        EXPECT_EQ(outcome.level, MessageLevel::info);
    }
}

TEST(LineActions, SortingManyLinesMatchesPlainStringOrder) {
    std::vector<std::string> lines;
    std::string text;
    unsigned seed = 7;
    // Enough lines to be sorted in buckets by several threads.
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 1103515245 + 12345;
        // Short and long shared prefixes, exact repeats, prefixes of other lines and NUL bytes.
        std::string line = (seed % 5 == 0 ? std::string(40, 'p') : "prefix") + std::to_string(seed % 97) +
                           (seed % 3 ? "\u00e9" : "E") + std::string(seed % 4, '\0') + std::to_string(seed % 13);
        if (seed % 7 == 0) line = std::string(300, 'z');
        if (seed % 11 == 0) line.resize(line.size() / 2);
        lines.push_back(line);
        text += line + "\n";
    }
    std::sort(lines.begin(), lines.end());
    std::string expected;
    for (const auto& line : lines) expected += line + "\n";
    EXPECT_EQ(run_action(A::text_sort_lines, text).text, expected);
}

TEST(LineActions, CancelledRunGivesNoText) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 7) + "\n";
    for (A action : {A::text_trim_trailing_whitespace, A::text_sort_lines, A::text_remove_duplicate_lines,
                     A::text_collapse_lines, A::text_reverse_string}) {
        testing::TestContext context(text);
        context.cancelled = true;
        const TransformOutcome outcome = context.run(action);
        EXPECT_TRUE(outcome.is_failed()) << action_identifier(action);
        EXPECT_EQ(outcome.message, "Transformation cancelled.");
        EXPECT_TRUE(outcome.text.empty());
    }
}

TEST(RemoveDuplicateLines, CountsEveryDroppedLine) {
    auto result = actions::remove_duplicate_lines("a\nb\na\na\nb", [] { return false; });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().text, "a\nb");
    EXPECT_EQ(result.value().removed, 3u);
}

}  // namespace
}  // namespace vornalith::transform

/*
 * Runs the line, character and word counts over one table. Each answer is a message with the
 * number and its noun, singular for exactly 1, and the outcome carries no text.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_context.h"

namespace vornalith::transform {
namespace {

using testing::run_action;

struct CountCase {
    TransformAction action;
    std::string input;
    std::string expected;
};

TEST(Counts, ShowAMessageAndLeaveTheText) {
    // A newline ends a line and does not open another, so "a\nb\n" has 2 lines, and a lone CR is
    // no break. Characters are code points: é, CR and LF make 3 although they take four bytes.
    // Words are split at Unicode whitespace, including U+00A0 and U+3000, but not at apostrophes,
    // hyphens or combining accents.
    const CountCase cases[] = {
        {TransformAction::stats_count_lines, "", "0 lines"},
        {TransformAction::stats_count_lines, "one", "1 line"},
        {TransformAction::stats_count_lines, "a\nb", "2 lines"},
        {TransformAction::stats_count_lines, "a\nb\n", "2 lines"},
        {TransformAction::stats_count_lines, "a\r\nb\r\n", "2 lines"},
        {TransformAction::stats_count_lines, "\n", "1 line"},
        {TransformAction::stats_count_lines, "a\rb", "1 line"},
        {TransformAction::stats_count_characters, "\xC3\xA9\r\n", "3 characters"},
        // A combining accent is a character of its own: "e" + U+0301.
        {TransformAction::stats_count_characters, "e\xCC\x81", "2 characters"},
        {TransformAction::stats_count_characters, "\xF0\x9F\x98\x80", "1 character"},
        {TransformAction::stats_count_characters, "", "0 characters"},
        {TransformAction::stats_count_words, " two  words\n", "2 words"},
        {TransformAction::stats_count_words, "one", "1 word"},
        {TransformAction::stats_count_words, "", "0 words"},
        {TransformAction::stats_count_words, "a\r\nb\u00A0c\u3000d", "4 words"},
        {TransformAction::stats_count_words, "caf\x65\xCC\x81 na\xC3\xAFve", "2 words"},
        {TransformAction::stats_count_words, "don't stop-me", "2 words"},
    };
    for (const auto& c : cases) {
        const auto outcome = run_action(c.action, c.input);
        EXPECT_EQ(outcome.kind, TransformOutcome::Kind::message) << c.input;
        // The identifier tells apart rows that share an input, such as the empty one.
        EXPECT_EQ(outcome.message, c.expected) << action_identifier(c.action) << " " << c.input;
        EXPECT_EQ(outcome.level, MessageLevel::info);
        EXPECT_TRUE(outcome.text.empty());
    }
}

}  // namespace
}  // namespace vornalith::transform

/*
 * Checks how the indentation of a text is guessed and how a requested mode is turned into a final
 * style. A style is a tabs flag with a width, and {false, 2} is the answer when there is nothing
 * to go on. Detection is tested alone first, then through the resolver, where the detect mode
 * leads to it.
 */
#include <gtest/gtest.h>

#include <string>

#include "transform/contract.h"
#include "transform/indent.h"

namespace vornalith::transform {
namespace {

struct DetectCase {
    const char* name;
    std::string text;
    ResolvedIndent expected;
};

std::string repeat_line(const std::string& line, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += line;
    return out;
}

TEST(DetectIndent, Cases) {
    // Widths come from the rise between neighbouring lines: 0, 4, 8, 4 gives 4. In the dedent case
    // the rises are 2, 2 and 3, and the more frequent 2 wins.
    const DetectCase cases[] = {
        {"empty", "", {false, 2}},
        {"only blank and comment lines", "\n  // note\n\t/* block */\n   \n", {false, 2}},
        {"all tabs", "a\n\tb\n\t\tc\n", {true, 1}},
        {"tie goes to tabs", "a\n\tb\n\tc\nd\n    e\n    f\n", {true, 1}},
        {"0 4 8 4", "a\n    b\n        c\n    d\n", {false, 4}},
        {"2 4 6 after unindented", "a\n  b\n    c\n      d\n", {false, 2}},
        {"blank line keeps the pair", "a\n\n    b\n", {false, 4}},
        {"tab line breaks the pair", "a\n  b\n\tc\n      d\n      e\n", {false, 2}},
        {"one-space leads are ignored", "a\n b\n c\n", {false, 2}},
        {"block comment stars are ignored", "a\n    b\n /*\n * x\n */\n        c\n", {false, 4}},
        {"hash lines are not skipped", "a\n   # x\n", {false, 3}},
        {"CR LF endings", "a\r\n    b\r\n        c\r\n", {false, 4}},
        {"no-break space lead is whitespace but not spaces", "a\n\u00A0\u00A0b\n    c\n", {false, 2}},
        {"dedent then indent counts from the dedented level", "a\n  b\n    c\nd\n   e\n", {false, 2}},
        {"width clamped to 16", "a\n" + std::string(1000000, ' ') + "b\n", {false, 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detect_indent(c.text), c.expected) << c.name;
    }
}

TEST(DetectIndent, ReadsOnlyTheFirstThousandLines) {
    // The first two parts fill exactly 1,000 lines, 500 + 250 * 2, so the 500 tab lines after them
    // must go unseen.
    const std::string text =
        repeat_line("a\n", 500) + repeat_line("a\n    b\n", 250) + repeat_line("\tc\n", 500);
    EXPECT_EQ(detect_indent(text), (ResolvedIndent{false, 4}));
    // With 300 tab lines in front, the limit leaves only 100 four-space lines in view, and tabs
    // win.
    EXPECT_EQ(detect_indent(repeat_line("\tc\n", 300) + text), (ResolvedIndent{true, 1}));
}

TEST(ResolveIndentStyle, Modes) {
    struct Case {
        const char* name;
        std::optional<IndentConfig> config;
        ResolvedIndent expected;
    };
    const std::string text = "a\n\tb\n";
    // The text is indented with a tab, so only the detect row may answer {true, 1}. The size
    // 4000000000 fits 32 unsigned bits but not 32 signed ones, and must still end up as 16.
    const Case cases[] = {
        {"no config", std::nullopt, {false, 2}},
        {"tab default width", IndentConfig{"tab", std::nullopt}, {true, 2}},
        {"tab width 8", IndentConfig{"tab", 8}, {true, 8}},
        {"spaces width 0 raised to 1", IndentConfig{"spaces", 0}, {false, 1}},
        {"spaces width clamped", IndentConfig{"spaces", 4000000000u}, {false, 16}},
        {"detect ignores the size", IndentConfig{"detect", 7}, {true, 1}},
        {"capital Tab is unknown", IndentConfig{"Tab", 4}, {false, 2}},
    };
    for (const auto& c : cases) {
        TransformationParams params{c.config};
        EXPECT_EQ(resolve_indent_style(&params, text), c.expected) << c.name;
    }
    // Missing parameters count the same as parameters without a config.
    EXPECT_EQ(resolve_indent_style(nullptr, text), (ResolvedIndent{false, 2}));
}

}  // namespace
}  // namespace vornalith::transform

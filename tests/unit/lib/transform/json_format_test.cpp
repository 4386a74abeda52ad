// json.format: the layout written in the core, its failures and its bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "action_cases.h"
#include "actions/json_layout.h"

namespace vornalith::transform::testing {
namespace {

TransformationParams indent(std::string mode, std::optional<std::uint32_t> size = std::nullopt) {
    return {IndentConfig{std::move(mode), size}};
}

TransformOutcome format(std::string input, TransformationParams params = {}) {
    TestContext context(std::move(input), std::move(params));
    return context.run(TransformAction::json_format);
}

// "v, v+1, ..., last" with `separator` between the numbers.
std::string numbers(int first, int last, std::string_view separator) {
    std::string out;
    for (int v = first; v <= last; ++v) out += (v > first ? std::string(separator) : "") + std::to_string(v);
    return out;
}

TEST(JsonFormat, LaysOutTheTextAndKeepsWhatWasWritten) {
    struct Case {
        TransformationParams params;
        std::string input, expected;
    };
    const std::string a56(56, 'a'), a57(57, 'a');
    const Case cases[] = {
        // Minified text opens up, one member per line; short arrays of scalars stay on one line.
        {{}, "{\"a\":1,\"b\":[1,2],\"c\":{}}", "{\n  \"a\": 1,\n  \"b\": [1, 2],\n  \"c\": {}\n}\n"},
        {{}, "{\n  \"a\": [1, 2]\n}\n", "{\n  \"a\": [1, 2]\n}\n"},
        {{}, "[{},[ ],{\"a\":[]},[[]], { \n }]", "[\n  {},\n  [],\n  {\n    \"a\": []\n  },\n  [\n    []\n  ],\n  {}\n]\n"},
        {{}, "  7 ", "7\n"},
        // Strings and numbers are copied as written.
        {{}, "[\"\\u00e9\\\"\\\\\\/\",\"é😀\",1.50,1E+5,-0,12345678901234567890123]",
         "[\"\\u00e9\\\"\\\\\\/\", \"é😀\", 1.50, 1E+5, -0, 12345678901234567890123]\n"},
        // Comments: a line comment keeps its text ("//note" gets no space); one after a value or comma
        // stays on its line, after the comma; others get a line of their own; a blank line is kept.
        {{}, "{\"a\":1,//note\n\"b\":2}", "{\n  \"a\": 1, //note\n  \"b\": 2\n}\n"},
        {{}, "{ // first\n\"a\":1,\n\n\n/* own */\n\"b\":2\n// last\n}",
         "{\n  // first\n  \"a\": 1,\n\n  /* own */\n  \"b\": 2\n  // last\n}\n"},
        {{}, "/* head */ [ /* none */ ] // tail\n\n// end", "/* head */ [\n  /* none */\n] // tail\n\n// end\n"},
        {{}, "[1 /* one */, {\"a\":2}]", "[\n  1, /* one */\n  {\n    \"a\": 2\n  }\n]\n"},
        {{}, "{\"a\" /* k */ : /* v */ 1}", "{\n  \"a\" /* k */: /* v */ 1\n}\n"},
        // A trailing comma anywhere gives one to every container written over several lines.
        {{}, "{\"a\":[1,2,],\"b\":{\"c\":3}}", "{\n  \"a\": [1, 2],\n  \"b\": {\n    \"c\": 3,\n  },\n}\n"},
        {{}, "{\n  /* block */\n  \"a\": [1, 2],\n}", "{\n  /* block */\n  \"a\": [1, 2],\n}\n"},
        {{}, "[\"a,]\", \"//\"]", "[\"a,]\", \"//\"]\n"},
        // The first line break outside strings decides the line ending, inside block comments too.
        {{}, "{\r\n\"a\": [1,\r\n2], // c\r\n\"b\": /* x\r\ny */ 3}", "{\r\n  \"a\": [1, 2], // c\r\n  \"b\": /* x\r\ny */ 3\r\n}\r\n"},
        {{}, "{\"a\":1,\n\"b\":2}\r\n", "{\n  \"a\": 1,\n  \"b\": 2\n}\n"},
        {{}, "\"a\r\nb\"\n// c", "\"a\r\nb\"\n// c\n"},
        // Comment lines lose their trailing white space, stray CRs included.
        {{}, "/* x \r\r\n y */ [1, // a \r\r\n2]", "/* x\r\n y */ [\r\n  1, // a\r\n  2\r\n]\r\n"},
        // Indentation from the request.
        {indent("tab"), "{\"a\":{\"b\":[true]}}", "{\n\t\"a\": {\n\t\t\"b\": [true]\n\t}\n}\n"},
        {indent("spaces", 4), "{\"a\":{\"b\":[null]}}", "{\n    \"a\": {\n        \"b\": [null]\n    }\n}\n"},
        {indent("spaces", 0), "[[1]]", "[\n [1]\n]\n"},
        // 120 columns: an array of scalars that passes them gets a line per element, or fills lines
        // when all are numbers.
        {{}, "[\"" + a56 + "\",\"" + a56 + "\"]", "[\"" + a56 + "\", \"" + a56 + "\"]\n"},
        {{}, "[\"" + a57 + "\",\"" + a56 + "\"]", "[\n  \"" + a57 + "\",\n  \"" + a56 + "\"\n]\n"},
        {{}, "{\"a\":[[" + numbers(100, 129, ",") + "]],}",
         "{\n  \"a\": [\n    [\n      " + numbers(100, 122, ", ") + ",\n      " + numbers(123, 129, ", ") +
             ",\n    ],\n  ],\n}\n"},
    };
    for (const Case& c : cases) {
        const TransformOutcome outcome = format(c.input, c.params);
        EXPECT_FALSE(outcome.is_failed()) << c.input << ": " << outcome.message;
        if (outcome.is_failed()) continue;
        EXPECT_EQ(outcome.text, c.expected) << c.input;
        EXPECT_EQ(outcome.message, c.input == c.expected ? "JSON is already formatted." : "Formatted JSON.");
        EXPECT_EQ(format(outcome.text, c.params).text, outcome.text) << "formatted twice: " << c.input;
    }
}

TEST(JsonFormat, RefusesWhatItCannotReadInOneSentence) {
    const std::string deepest = std::string(128, '[') + std::string(128, ']');
    EXPECT_FALSE(format(deepest).is_failed());
    expect_action_failures({
        {TransformAction::json_format, "{\"a\" 1}",
         "Invalid JSON: Expected colon after the string or word in object property on line 1 column 6"},
        {TransformAction::json_format, "[1,\r\n2 3]", "Invalid JSON: Expected comma on line 2 column 3"},
        {TransformAction::json_format, "{'a': 1}", "Invalid JSON: Single-quoted strings are not allowed on line 1 column 2"},
        {TransformAction::json_format, " // only a comment\n", "Invalid JSON: document is empty."},
        {TransformAction::json_format, "[" + deepest + "]", "Invalid JSON: The text is nested too deeply to format."},
    });
}

TEST(JsonFormat, StopsWhenCancelledWhileWriting) {
    // Few values (the reading's own checks do not come due) but many lines of output.
    std::string text = "[";
    for (int i = 0; i < 2000; ++i) text += (i ? ",\"" : "\"") + std::string(100, 'x') + "\"";
    text += "]";
    int checks = 0;
    const actions::CancelCheck cancel_at_second_check = [&] { return ++checks >= 2; };
    const auto result = actions::layout_json(text, {}, cancel_at_second_check);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), kCancelledMessage);
    EXPECT_EQ(checks, 2);
}

TEST(JsonFormat, OutputPastTheCapFailsBeforeItIsAllWritten) {
    // 240 KB of numbers at the deepest level, each on a line of its own behind 2,048 columns of
    // indentation: 250 MB of output.
    std::string text = std::string(128, '[') + "1";
    for (int i = 0; i < 120'000; ++i) text += ",1";
    text += std::string(128, ']');
    const actions::CancelCheck never = [] { return false; };
    const auto result = actions::layout_json(text, {false, 16}, never);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), kOutputTooLargeMessage);
}

TEST(JsonFormat, LargeMinifiedTextOpensUpLineByLine) {
    std::string text = "[";
    constexpr int kItems = 20'000;
    for (int i = 0; i < kItems; ++i) {
        if (i > 0) text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"tags\":[\"a\",\"b\"],\"meta\":{\"owner\":null,\"note\":\"// not a comment, ]\"}}";
    }
    text += "]";
    const TransformOutcome outcome = format(text);
    ASSERT_FALSE(outcome.is_failed()) << outcome.message;
    // "[", then per item "{", three members, the two lines of "meta"'s members and its close, "}"; then "]".
    EXPECT_EQ(std::count(outcome.text.begin(), outcome.text.end(), '\n'), 2 + 8 * kItems);
    EXPECT_TRUE(outcome.text.ends_with("      \"note\": \"// not a comment, ]\"\n    }\n  }\n]\n"));
    EXPECT_EQ(format(outcome.text).message, "JSON is already formatted.");
}

}  // namespace
}  // namespace vornalith::transform::testing

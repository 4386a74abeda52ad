/*
 * Runs the JSON actions on small literal documents and compares text and message exactly. Two
 * readings are at work: the lenient one behind minify, validate and key case takes comments and
 * trailing commas and reports "on line L column C", while the strict one behind sorting and the
 * JSON Lines conversions refuses both and reports "at line L column C". Table rows give action,
 * input, expected text and notice; a refusal row has the error sentence in place of the text.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "action_cases.h"
#include "actions/json_model.h"

namespace vornalith::transform::testing {
namespace {

using A = TransformAction;

// Blanks between tokens go and the rest stays as written. The newline after "// one" has to stay:
// without it the 2 would become part of the comment. A final newline alone counts as a change, and
// a document holding nothing but comments is refused as empty.
TEST(JsonActions, MinifyKeepsCommentsStringsAndTrailingCommas) {
    expect_action_cases({
        {A::json_minify, R"({ "a" : [ 1 , 2 ] })", R"({"a":[1,2]})", "Minified JSON."},
        {A::json_minify, "[1, 2, ]", "[1,2,]", "Minified JSON."},
        {A::json_minify, "[1, // one\n 2]", "[1,// one\n2]", "Minified JSON."},
        {A::json_minify, "[1, /* a  b */ 2]", "[1,/* a  b */2]", "Minified JSON."},
        {A::json_minify, R"([" a b ", "q\" x"])", R"([" a b ","q\" x"])", "Minified JSON."},
        {A::json_minify, "{\"a\":1}\n", "{\"a\":1}", "Minified JSON."},
        {A::json_minify, "{\"a\":1}", "{\"a\":1}", "JSON is already minified."},
        {A::json_minify, "", "Invalid JSON: document is empty.", ""},
        {A::json_minify, "// only\n", "Invalid JSON: document is empty.", ""},
        {A::json_minify, "[1 2]", "Invalid JSON: Expected comma on line 1 column 4", ""},
    });
}

// The lenient reading's refusals, each at the offending token.
TEST(JsonActions, ValidateNamesTheLenientErrorAndItsPosition) {
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"{'a': 1}", "Invalid JSON: Single-quoted strings are not allowed on line 1 column 2"},
        {"1 2", "Invalid JSON: Text cannot contain more than one JSON value on line 1 column 3"},
        {"{a: 1}", "Invalid JSON: Expected string for object property on line 1 column 2"},
        {"[0xFF]", "Invalid JSON: Hexadecimal numbers are not allowed on line 1 column 2"},
        {"[+1]", "Invalid JSON: Unary plus on numbers is not allowed on line 1 column 2"},
        {"{\n  \"a\": 1\n  \"b\": 2}", "Invalid JSON: Expected comma on line 3 column 3"},
        {"[\"é\" x]", "Invalid JSON: Expected comma on line 1 column 6"},
        {"{\"a\" 1}", "Invalid JSON: Expected colon after the string or word in object property on line 1 column 6"},
        {"{\"a\": }", "Invalid JSON: Expected value after colon in object property on line 1 column 7"},
        {"[1,,2]", "Invalid JSON: Unexpected comma on line 1 column 4"},
        {"[}", "Invalid JSON: Unexpected close brace on line 1 column 2"},
        {"[foo]", "Invalid JSON: Unexpected word on line 1 column 2"},
        {"[1", "Invalid JSON: Unterminated array on line 1 column 1"},
        {"{\"a\":1", "Invalid JSON: Unterminated object on line 1 column 1"},
        {"[1] /* x", "Invalid JSON: Unterminated comment block on line 1 column 5"},
        {"[\"ab", "Invalid JSON: Unterminated string literal on line 1 column 2"},
        {"[-x]", "Invalid JSON: Expected digit following negative sign on line 1 column 3"},
        {"[1.]", "Invalid JSON: Expected digit on line 1 column 4"},
        {"[1e]", "Invalid JSON: Expected plus, minus, or digit in number literal on line 1 column 4"},
        {R"(["\q"])", "Invalid JSON: Invalid escape in double quote string on line 1 column 3"},
        {R"(["\u12"])", "Invalid JSON: Expected four hex digits on line 1 column 7"},
        {R"(["\ud800"])", "Invalid JSON: Invalid unicode escape sequence. 'd800' is not a valid UTF8 character on line 1 column 3"},
    };
    for (const auto& c : cases) {
        const TransformOutcome outcome = run_action(A::json_validate, c.input);
        // Bad input is still answered with a message; the error level is what sets it apart from
        // the valid documents below.
        EXPECT_EQ(outcome.kind, TransformOutcome::Kind::message) << c.input;
        EXPECT_EQ(outcome.message, c.message) << c.input;
        EXPECT_EQ(outcome.level, MessageLevel::error) << c.input;
    }
    for (std::string valid : {"{\"a\": [1, 2,], // c\n}", R"(["\ud83d\ude00", 1e999, -0.5E+3])", "/* x */ null"}) {
        const TransformOutcome outcome = run_action(A::json_validate, valid);
        EXPECT_EQ(outcome.message, "JSON is valid.") << valid;
        EXPECT_EQ(outcome.level, MessageLevel::success) << valid;
    }
}

TEST(JsonActions, LinesAndArrays) {
    expect_action_cases({
        {A::json_lines_to_array, "{\"a\":1}\n\n[2]\n", "[\n  {\n    \"a\": 1\n  },\n  [\n    2\n  ]\n]",
         "Converted JSON Lines to an array."},
        {A::json_lines_to_array, "\n \r\n", "[]", "Converted JSON Lines to an array."},
        {A::json_lines_to_array, "1\n2\n{\"a\":", "Invalid JSON on line 3: EOF while parsing a value at line 1 column 5", ""},
        {A::json_lines_to_array, "1 // c", "Invalid JSON on line 1: trailing characters at line 1 column 3", ""},
        {A::json_array_to_lines, R"([{"a": 1}, 2, "x"])", "{\"a\":1}\n2\n\"x\"\n", "Converted JSON array to JSON Lines."},
        {A::json_array_to_lines, "[]", "", "Converted JSON array to JSON Lines."},
        {A::json_array_to_lines, "{}", "JSON Array to JSON Lines requires a top-level array.", ""},
        {A::json_array_to_lines, "", "Invalid JSON: EOF while parsing a value at line 1 column 0", ""},
    });
}

// Sorting reaches objects at every depth, also inside arrays, and orders keys by their UTF-8
// bytes: B comes before a, and é, whose first byte lies above ASCII, comes last. The
// array-to-lines rows keep the source order and so show the value model without the sorting.
TEST(JsonActions, SortKeysAndTheValueModel) {
    expect_action_cases({
        {A::json_sort_keys, R"({"b":[{"z":0}],"a":1})", "{\n  \"a\": 1,\n  \"b\": [\n    {\n      \"z\": 0\n    }\n  ]\n}",
         "Sorted JSON keys."},
        {A::json_sort_keys, R"({"a":1,"a":2})", "{\n  \"a\": 2\n}", "Sorted JSON keys."},
        {A::json_sort_keys, R"({"é":1,"z":2,"aa":3,"a":4,"B":5})",
         "{\n  \"B\": 5,\n  \"a\": 4,\n  \"aa\": 3,\n  \"z\": 2,\n  \"é\": 1\n}", "Sorted JSON keys."},
        // A repeated key keeps its first place and takes the last value, also past the linear lookup.
        {A::json_sort_keys, R"([{"b":1,"a":2,"b":3}])", "[\n  {\n    \"a\": 2,\n    \"b\": 3\n  }\n]", "Sorted JSON keys."},
        {A::json_array_to_lines, R"([{"b":1,"a":2,"b":3}])", "{\"b\":3,\"a\":2}\n", "Converted JSON array to JSON Lines."},
        // Numbers: 64-bit integers stay exact, others become doubles written shortest.
        {A::json_array_to_lines, "[18446744073709551615, -9223372036854775808, 12345678901234567890123, 2.0, 1e20, 1.5e-7, 0.5, 1e-400]",
         "18446744073709551615\n-9223372036854775808\n1.2345678901234568e22\n2.0\n1e20\n1.5e-7\n0.5\n0.0\n",
         "Converted JSON array to JSON Lines."},
        {A::json_array_to_lines, R"(["\ud83d\ude00\u0001\/\t"])", "\"😀\\u0001/\\t\"\n", "Converted JSON array to JSON Lines."},
        {A::json_sort_keys, "[1e999]", "Invalid strict JSON: number out of range at line 1 column 6", ""},
        {A::json_sort_keys, "{\"a\":1} // c", "Invalid strict JSON: trailing characters at line 1 column 9", ""},
        {A::json_sort_keys, "[1,]", "Invalid strict JSON: trailing comma at line 1 column 4", ""},
        {A::json_sort_keys, R"(["\ud800"])", "Invalid strict JSON: unexpected end of hex escape at line 1 column 9", ""},
        {A::json_sort_keys, R"(["\udc00"])", "Invalid strict JSON: lone leading surrogate in hex escape at line 1 column 9", ""},
        {A::json_sort_keys, "[\"a\x01\"]", "Invalid strict JSON: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4", ""},
        {A::json_sort_keys, "{1:2}", "Invalid strict JSON: key must be a string at line 1 column 2", ""},
        {A::json_sort_keys, "[tru]", "Invalid strict JSON: expected ident at line 1 column 5", ""},
        {A::json_sort_keys, "{\"a\" 1}", "Invalid strict JSON: expected `:` at line 1 column 6", ""},
        {A::json_sort_keys, "[1 2]", "Invalid strict JSON: expected `,` or `]` at line 1 column 4", ""},
        {A::json_sort_keys, "[01]", "Invalid strict JSON: invalid number at line 1 column 3", ""},
    });
}

// The tables above run with default parameters and get two spaces per level; here the request asks
// for tabs.
TEST(JsonActions, SortKeysIndentsByTheRequest) {
    TestContext context(R"({"b":{"c":1},"a":[]})", TransformationParams{IndentConfig{"tab", std::nullopt}});
    EXPECT_EQ(context.run(A::json_sort_keys).text, "{\n\t\"a\": [],\n\t\"b\": {\n\t\t\"c\": 1\n\t}\n}");
}

// Comments, spacing, trailing commas and string values such as "c_d" come through because the
// source is edited in place. Keys are not compared with each other, so a_b beside aB gives two aB
// members. Sponge case starts again with a capital at each key: helloWorld gives HeLlOwOrLd, then
// ab gives Ab.
TEST(JsonKeyCase, RewritesOnlyTheKeyLiterals) {
    expect_action_cases({
        {A::json_keys_camel_case, "{\"user_id\": 1, // id\n \"Display Name\": {\"first_name\": \"a\"}}",
         "{\"userId\": 1, // id\n \"displayName\": {\"firstName\": \"a\"}}", "Converted JSON keys to camelCase."},
        {A::json_keys_camel_case, R"({"a_b": "c_d"})", R"({"aB": "c_d"})", "Converted JSON keys to camelCase."},
        {A::json_keys_camel_case, R"([{"x_y": [{"z_w": 1}]}])", R"([{"xY": [{"zW": 1}]}])", "Converted JSON keys to camelCase."},
        {A::json_keys_camel_case, R"({"userId": 1,})", R"({"userId": 1,})", "JSON keys are already in camelCase."},
        {A::json_keys_camel_case, "[1, 2]", "[1, 2]", "JSON keys are already in camelCase."},
        {A::json_keys_camel_case, R"({"a_b": 1, "aB": 2})", R"({"aB": 1, "aB": 2})", "Converted JSON keys to camelCase."},
        {A::json_keys_snake_case, R"({"--": 1})", R"({"": 1})", "Converted JSON keys to snake_case."},
        {A::json_keys_kebab_case, R"({"fooBar": {"x": 1}})", R"({"foo-bar": {"x": 1}})", "Converted JSON keys to kebab-case."},
        {A::json_keys_title_case, R"({"foo_bar": 1})", R"({"Foo Bar": 1})", "Converted JSON keys to Title Case."},
        {A::json_keys_sponge_case, R"({"helloWorld": 1, "ab": 2})", R"({"HeLlOwOrLd": 1, "Ab": 2})", "Applied sponge case to JSON keys."},
        // An unchanged key keeps its escapes; a changed one is written with the writer's escapes.
        {A::json_keys_camel_case, R"({"\u0061b": 1, "\u0061_b": 2})", R"({"\u0061b": 1, "aB": 2})", "Converted JSON keys to camelCase."},
        {A::json_keys_camel_case, "/* c */", "Invalid JSON: document is empty.", ""},
        {A::json_keys_camel_case, "{a: 1}", "Invalid JSON: Expected string for object property on line 1 column 2", ""},
    });
}

// Hostile nesting ends in one sentence and no stack overflow, whichever reading meets it.
TEST(JsonActions, DeepNestingIsRefusedQuickly) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    const auto started = std::chrono::steady_clock::now();
    // 128 levels are allowed, so the 129th opening bracket is the one refused.
    EXPECT_EQ(run_action(A::json_minify, deep).message, "Invalid JSON: Maximum nesting depth exceeded on line 1 column 129");
    EXPECT_EQ(run_action(A::json_sort_keys, deep).message, "Invalid strict JSON: recursion limit exceeded at line 1 column 129");
    EXPECT_EQ(run_action(A::json_keys_camel_case, deep).message, "Invalid JSON: Maximum nesting depth exceeded on line 1 column 129");
    // Far above a refusal's time even in the sanitized build on a loaded machine; an expansion the
    // limits missed would not end at all.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // The deepest accepted document; together with column 129 above it pins the limit from both
    // sides.
    const std::string limit = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(run_action(A::json_sort_keys, limit).message, "Sorted JSON keys.");
}

// The long run of blanks gives minify enough work to report progress at least three times. Setting
// the flag inside the third report shows that it is read again while the work goes on, not just at
// the start.
TEST(JsonActions, CancelledMinifyStopsAtACheck) {
    TestContext context("[" + std::string(3'000'000, ' ') + "1]");
    int calls = 0;
    context.reporter = [&](std::uint32_t, std::uint32_t) {
        if (++calls == 3) context.cancelled = true;
    };
    const TransformOutcome outcome = context.run(A::json_minify);
    EXPECT_TRUE(outcome.is_failed());
    EXPECT_EQ(outcome.message, "Transformation cancelled.");
}

}  // namespace
}  // namespace vornalith::transform::testing

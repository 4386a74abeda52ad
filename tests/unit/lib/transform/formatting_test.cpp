// Code formatting actions through the real formatters, and JSON to TypeScript.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "action_cases.h"
#include "actions/json_typescript.h"

namespace vornalith::transform::testing {
namespace {

TransformationParams indent(std::string mode, std::optional<std::uint32_t> size = std::nullopt) {
    return {IndentConfig{std::move(mode), size}};
}

TransformOutcome run_with(TransformAction action, std::string input, TransformationParams params) {
    TestContext context(std::move(input), std::move(params));
    return context.run(action);
}

TEST(FormattingActions, FormatsEachLanguageAndSaysWhenNothingChanged) {
    using A = TransformAction;
    // Input that already has the wanted layout must come back unchanged, with the "already
    // formatted" message. The two-statement SQL row also shows that CR LF input ends up with LF
    // alone and a blank line between the statements.
    expect_action_cases({
        {A::typescript_format, "const a : number=1;let b", "const a: number = 1;\nlet b;\n", "Formatted TypeScript."},
        {A::typescript_format, "const a: number = 1;\n", "const a: number = 1;\n", "TypeScript is already formatted."},
        {A::javascript_format, "function f( a ){return a}", "function f(a) {\n  return a;\n}\n", "Formatted JavaScript."},
        {A::css_format, "a{color:red}", "a {\n  color: red;\n}\n", "Formatted CSS."},
        {A::json_format, "{\"a\":1,\"b\":[1,2]}", "{\n  \"a\": 1,\n  \"b\": [1, 2]\n}\n", "Formatted JSON."},
        {A::yaml_format, "a:   1\nb:\n     - x\n", "a: 1\nb:\n  - x\n", "Formatted YAML."},
        {A::markdown_format, "# Title\n*  item\n", "# Title\n\n- item\n", "Formatted Markdown."},
        {A::html_format, "<div><p>x</p></div>", "<div><p>x</p></div>\n", "Formatted HTML."},
        {A::sql_format, "select a from t", "SELECT\n  a\nFROM\n  t\n", "Formatted SQL."},
        {A::sql_format, "SELECT\n  a\nFROM\n  t\n", "SELECT\n  a\nFROM\n  t\n", "SQL is already formatted."},
        {A::sql_format, "select a from t;\r\nselect b from u;\r\n",
         "SELECT\n  a\nFROM\n  t;\n\nSELECT\n  b\nFROM\n  u;\n", "Formatted SQL."},
        {A::toml_format, "[a]\nx=1\n", "[a]\nx = 1\n", "Formatted TOML."},
    });
}


TEST(FormattingActions, IndentationFollowsTheRequest) {
    using A = TransformAction;
    // Has no message column: the loop compares the text alone and prints the message only to
    // explain a mismatch.
    struct Case {
        A action;
        TransformationParams params;
        std::string input, expected;
    };
    // A width of 300 is cut to 16, so nested JSON levels start at 16, 32 and 48 spaces. That also
    // decides where the numbers wrap within 120 columns: the first line ends after 20, at 48 + 70
    // = 118, because adding 21 would make 122. The detect row keeps the three-space step found in
    // its input.
    const Case cases[] = {
        {A::typescript_format, indent("tab"), "if (a) { b() }", "if (a) {\n\tb();\n}\n"},
        {A::typescript_format, indent("spaces", 4), "if (a) { b() }", "if (a) {\n    b();\n}\n"},
        {A::typescript_format, indent("detect"), "if (a) {\n   b();\n}\n", "if (a) {\n   b();\n}\n"},
        // YAML is indented with spaces whatever the mode asks.
        {A::yaml_format, indent("tab", 4), "a:\n  b: 1\n", "a:\n    b: 1\n"},
        // Widths beyond the indentation limit are clamped before any formatter sees them.
        {A::json_format, indent("spaces", 300), "{\"a\":{\"b\":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47]}}",
         "{\n" + std::string(16, ' ') + "\"a\": {\n" + std::string(32, ' ') +
             "\"b\": [\n" + std::string(48, ' ') + "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,\n" +
             std::string(48, ' ') + "21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,\n" +
             std::string(48, ' ') + "39, 40, 41, 42, 43, 44, 45, 46, 47\n" +
             std::string(32, ' ') + "]\n" + std::string(16, ' ') + "}\n}\n"},
        {A::sql_format, indent("spaces", 300), "select a from t", "SELECT\n" + std::string(16, ' ') + "a\nFROM\n" + std::string(16, ' ') + "t\n"},
        {A::sql_format, indent("tab"), "select a from t", "SELECT\n\ta\nFROM\n\tt\n"},
        {A::toml_format, indent("spaces", 300), "a = [\n1,\n]\n", "a = [\n" + std::string(16, ' ') + "1,\n]\n"},
    };
    for (const Case& c : cases) {
        const TransformOutcome outcome = run_with(c.action, c.input, c.params);
        EXPECT_EQ(outcome.text, c.expected) << action_identifier(c.action) << ": " << outcome.message;
    }
}

TEST(FormattingActions, MarkdownKeepsCodeBlocksAndDropsTheByteOrderMark) {
    using A = TransformAction;
    // The byte order mark is spelled as hex escapes, which run on over any hex digits that follow;
    // the # ends the last one. Fenced code must pass through untouched, with or without a language
    // name. CR LF input keeps its line endings here, unlike in the SQL case.
    expect_action_cases({
        {A::markdown_format, "\xEF\xBB\xBF# Title\n", "# Title\n", "Formatted Markdown."},
        {A::markdown_format, "# Title\n\n```js\nlet   a=1\n```\n\n```\n  raw   text\n```\n",
         "# Title\n\n```js\nlet   a=1\n```\n\n```\n  raw   text\n```\n", "Markdown is already formatted."},
        {A::markdown_format, "# Title\r\n*  item\r\n", "# Title\r\n\r\n- item\r\n", "Formatted Markdown."},
    });
}

TEST(FormattingActions, EmbeddedCodeIsLeftInHtmlAndFormattedInSvelteByKind) {
    using A = TransformAction;
    // In HTML, script and style code only moves onto indented lines of its own, so the three
    // spaces after let survive. In Svelte the lang attribute decides: ts and scss blocks are
    // formatted, cjs and cts blocks are not, though the module script is still moved ahead of the
    // other one.
    expect_action_cases({
        {A::html_format, "<div><script>let   a=1</script><style>a{color:red}</style></div>",
         "<div>\n  <script>\n    let   a=1\n  </script>\n  <style>\n    a{color:red}\n  </style>\n</div>\n", "Formatted HTML."},
        {A::svelte_format, "<script lang=\"ts\">let   a:number=1</script>\n\n<p>{a}</p>\n\n<style lang=\"scss\">a{b{color:red}}</style>\n",
         "<script lang=\"ts\">\n  let a: number = 1;\n</script>\n\n<p>{a}</p>\n\n<style lang=\"scss\">\n  a {\n    b {\n      color: red;\n    }\n  }\n</style>\n",
         "Formatted Svelte."},
        {A::svelte_format, "<script lang=\"cjs\">let   a=1</script>\n\n<script context=\"module\" lang=\"cts\">let   b=1</script>\n\n<p>{a}</p>\n",
         // The blocks move to the component's order on lines of their own; their code stays as written.
         "<script context=\"module\" lang=\"cts\">\nlet   b=1\n</script>\n\n<script lang=\"cjs\">\nlet   a=1\n</script>\n\n<p>{a}</p>\n",
         "Formatted Svelte."},
    });
}

TEST(FormattingActions, SyntaxErrorsCarryThePrefixAndPosition) {
    using A = TransformAction;
    // Positions count from 1. In the TypeScript row the = where a type should stand is the
    // eleventh character, hence (1:11). In the Svelte row the fault is the ninth character of the
    // component's fourth line, although that is only the second line counted from the script tag.
    expect_action_cases({
        {A::typescript_format, "const a : =1;", "Invalid TypeScript: Type expected. (1:11)", ""},
        {A::javascript_format, "let = ;", "Invalid JavaScript: Unexpected token (1:7)", ""},
        {A::json_format, "{\"a\" 1}", "Invalid JSON: Expected colon after the string or word in object property on line 1 column 6", ""},
        {A::css_format, "a { color: red", "Invalid CSS: CssSyntaxError: Unclosed block (1:1)", ""},
        {A::yaml_format, "a: [1\n", "Invalid YAML: Flow sequence in block collection must be sufficiently indented and end with a ] (2:1)", ""},
        {A::sql_format, "select a from t where (", "Invalid SQL: Parse error at token: «EOF» at line 1 column 24", ""},
        {A::html_format, "<div", "Invalid HTML: Opening tag \"div\" not terminated. (1:1)", ""},
        {A::toml_format, "a = 1\nb = \n", "Invalid TOML: Error while parsing key-value pair: expected value, saw '\\n' at line 2, column 5", ""},
        // Lines of a failing script count from the component's first line.
        {A::svelte_format, "<div></div>\n\n<script lang=\"ts\">\nlet a = ;\n</script>\n",
         "Invalid Svelte: failed to format code with external formatter:\nExpression expected. (4:9)\n", ""},
    });
}

std::string repeat(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

TEST(FormattingActions, DeepNestingAnswersOneSentenceAndTheFormatterGoesOn) {
    const std::string open(100'000, '['), close(100'000, ']');
    // Nesting comes in several forms: brackets, subqueries, unclosed tags and Markdown containers.
    // One Markdown line can open many containers, so 25,000 times "> - " asks for 50,000 levels, a
    // quote and a list item each time.
    const std::pair<TransformAction, std::string> cases[] = {
        // Left to the formatters, each of these used their whole time budget, or their memory.
        {TransformAction::sql_format, "SELECT * FROM " + repeat("(SELECT * FROM ", 10'000) + "t" + repeat(") x", 10'000)},
        {TransformAction::markdown_format, repeat("> - ", 25'000) + "quote"},
        {TransformAction::markdown_format, "intro\n\n" + repeat("1. > * ", 20'000) + "item\n"},
        {TransformAction::json_format, open + close},
        {TransformAction::typescript_format, "x = " + open + close + ";"},
        {TransformAction::yaml_format, "a: " + open + close},
        {TransformAction::markdown_format, std::string(100'000, '>') + " quote"},
        {TransformAction::html_format, [] {
             std::string html;
             for (int i = 0; i < 100'000; ++i) html += "<b>";
             return html;
         }()},
    };
    for (const auto& [action, text] : cases) {
        const TransformOutcome deep = run_action(action, text);
        EXPECT_TRUE(deep.is_failed()) << action_identifier(action);
        // The part before the colon depends on the language, so only the shared sentence is
        // compared. Cutting the message to 200 characters keeps a failure readable if it quotes
        // the huge input.
        EXPECT_TRUE(deep.message.ends_with(": The text is nested too deeply to format.")) << deep.message.substr(0, 200);
    }
    // An ordinary request must still work straight after the refusals, so none of them may leave
    // the formatter stuck or dead.
    EXPECT_EQ(run_action(TransformAction::json_format, "[1]").text, "[1]\n");
}

TEST(FormattingActions, OnlyContainersCountTowardsMarkdownNesting) {
    using A = TransformAction;
    // The first row opens four containers on one line: quote, list item, quote, numbered item. In
    // the other two the line starts with text, so the 2,000 brackets and 1,500 dashes after it
    // open nothing and must not count as depth.
    expect_action_cases({
        {A::markdown_format, "> - > 1. item\n", "> - > 1. item\n", "Markdown is already formatted."},
        // Not one container: brackets and list-like text within a line.
        {A::markdown_format, "a " + std::string(2000, '>') + "\n", "a " + std::string(2000, '>') + "\n",
         "Markdown is already formatted."},
        {A::markdown_format, "text " + repeat("- ", 1500) + "end\n", "text " + repeat("- ", 1500) + "end\n",
         "Markdown is already formatted."},
    });
    // Parentheses deep, but no deeper than the formatter takes in its stride.
    const TransformOutcome sql = run_action(A::sql_format, "select " + repeat("(", 40) + "1" + repeat(")", 40));
    EXPECT_EQ(sql.message, "Formatted SQL.") << sql.message;
}

TEST(FormattingActions, CancellingWhileTheFormatterRunsEndsItAtOnce) {
    // Markdown the formatter library would take minutes over.
    TestContext context(std::string(100'000, '*') + "x" + std::string(100'000, '*'));
    std::chrono::steady_clock::time_point cancelled_at;
    // This thread is blocked inside run, so the cancellation has to come from a second one. The
    // 300 ms pause gives the format time to get under way, so that running work is interrupted.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Taken before the flag is set, so that an answer to the cancellation cannot be earlier
        // than this time.
        cancelled_at = std::chrono::steady_clock::now();
        context.cancelled = true;
    });
    const TransformOutcome outcome = context.run(TransformAction::markdown_format);
    const auto answered = std::chrono::steady_clock::now();
    // Joining comes after the answer is timed, so the wait is not measured, and before
    // cancelled_at is read, so the other thread's write is complete. Destroying an unjoined thread
    // would end the program.
    canceller.join();
    EXPECT_TRUE(outcome.is_failed());
    EXPECT_EQ(outcome.message, kCancelledMessage);
    // Bounds far below the 20 s budget a format left running would take, and far above a fresh helper's
    // start on a loaded machine.
    EXPECT_LT(answered - cancelled_at, std::chrono::seconds(10));
    // The format was stopped, not left running: the next one is not held up behind it.
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(run_action(TransformAction::css_format, "a{}").text, "a {\n}\n");
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
}

TEST(FormattingActions, TomlLayoutKeepsCommentsOrderAndStrings) {
    using A = TransformAction;
    // Runs of blank lines shrink to one, and a table header gets a blank line above it, or above
    // the comment directly before it. The spaces before a trailing comment stay, as do the insides
    // of strings: the = in a quoted key does not split it. The third input mixes line endings, and
    // its first one, LF, is used throughout.
    expect_action_cases({
        {A::toml_format, "# top\ntitle=\"x\"   # why\n\n\n  [server]\nport =  80\n# owner\n[owner]\n  name='a = b'\n",
         "# top\ntitle = \"x\"   # why\n\n[server]\nport = 80\n\n# owner\n[owner]\nname = 'a = b'\n", "Formatted TOML."},
        {A::toml_format, "\"a=b\".c=1\nlist=[\n1,\n  [2,\n3],\n]\n",
         "\"a=b\".c = 1\nlist = [\n  1,\n  [2,\n    3],\n]\n", "Formatted TOML."},
        {A::toml_format, "s = \"\"\"\n  keep   \n\n\n this\"\"\"\n[[t]]\nx = 1\r\n",
         "s = \"\"\"\n  keep   \n\n\n this\"\"\"\n\n[[t]]\nx = 1\n", "Formatted TOML."},
        {A::toml_format, "a = 1\r\nb = 2\r\n", "a = 1\r\nb = 2\r\n", "TOML is already formatted."},
    });
}

TEST(JsonToTypescript, CompactSourceFollowsTheShape) {
    struct Case {
        std::string json, source;
    };
    // An object at the top becomes an interface, other values a type alias. Element types are
    // joined without repeats in order of first appearance, so 1, "a", 2, null gives number |
    // string | null. Key order is part of a shape, which leaves {a, b} and {b, a} as two members.
    // Keys such as my-key, 2x, é and the empty one are quoted, while _ok$ is not.
    const Case cases[] = {
        {R"({"id": 1, "name": "x", "tags": ["a", "b"], "meta": {"ok": true}, "n": null})",
         "export interface Root {id: number;name: string;tags: Array<string>;meta: {ok: boolean;};n: null;}"},
        {R"([1, "a", 2, null])", "export type Root = Array<number | string | null>;"},
        {"[]", "export type Root = Array<unknown>;"},
        {R"("x")", "export type Root = string;"},
        {R"([{"a": 1}, {"a": 2}, {"b": "x"}])", "export type Root = Array<{a: number;} | {b: string;}>;"},
        {R"([{"a": 1, "b": 2}, {"b": 2, "a": 1}])", "export type Root = Array<{a: number;b: number;} | {b: number;a: number;}>;"},
        {R"({"my-key": 1, "2x": 2, "_ok$": 3, "é": 4, "": 5})",
         "export interface Root {\"my-key\": number;\"2x\": number;_ok$: number;\"é\": number;\"\": number;}"},
        {"{}", "export interface Root {}"},
        {R"([[], [1.5], [[]]])", "export type Root = Array<Array<unknown> | Array<number> | Array<Array<unknown>>>;"},
    };
    const actions::CancelCheck never = [] { return false; };
    for (const Case& c : cases) {
        // Called below the action to see the source before it is formatted, hence the single-line
        // expectations.
        auto source = actions::typescript_declaration(c.json, never);
        EXPECT_TRUE(source.ok()) << c.json << ": " << source.error();
        if (!source.ok()) continue;
        EXPECT_EQ(source.value(), c.source) << c.json;
    }
}

TEST(JsonToTypescript, FormatsTheDeclarationAndRefusesWhatIsNotStrictJson) {
    using A = TransformAction;
    // The third row feeds in the output of the second: generated TypeScript is not JSON, so
    // running the action on its own result must be refused and not wrapped again.
    expect_action_cases({
        {A::json_to_typescript, R"({"id": 1, "meta": {"ok": true}, "tags": ["a", 1]})",
         "export interface Root {\n  id: number;\n  meta: { ok: boolean };\n  tags: Array<string | number>;\n}\n",
         "Generated TypeScript from JSON."},
        {A::json_to_typescript, "[]", "export type Root = Array<unknown>;\n", "Generated TypeScript from JSON."},
        {A::json_to_typescript, "export type Root = Array<unknown>;\n",
         "Invalid strict JSON: expected value at line 1 column 1", ""},
    });
    // json_format accepts line comments, but this action reads strict JSON and has to refuse them.
    const TransformOutcome commented = run_action(A::json_to_typescript, "{\"a\": 1 // c\n}");
    EXPECT_TRUE(commented.is_failed());
    EXPECT_TRUE(commented.message.starts_with("Invalid strict JSON: ")) << commented.message;
}

// Each of the 50,000 objects has a key of its own, so no shape repeats and the union grows to
// 50,000 members. Comparing each new shape with all earlier ones would take about 1.25 billion
// comparisons.
TEST(JsonToTypescript, ManyDistinctShapesStayLinear) {
    std::string json = "[";
    for (int i = 0; i < 50'000; ++i) json += (i ? ",{\"k" : "{\"k") + std::to_string(i) + "\":1}";
    json += "]";
    const actions::CancelCheck never = [] { return false; };
    auto source = actions::typescript_declaration(json, never);
    // Ends the test on failure, since the next check reads the value.
    ASSERT_TRUE(source.ok());
    EXPECT_TRUE(source.value().ends_with("{k49999: number;}>;"));
}

}  // namespace
}  // namespace vornalith::transform::testing

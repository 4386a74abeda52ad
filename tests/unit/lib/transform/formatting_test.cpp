// Code formatting actions through the real formatters, and JSON to TypeScript.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "action_cases.h"
#include "transform/actions/json_typescript.h"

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
    expect_action_cases({
        {A::typescript_format, "const a : number=1;let b", "const a: number = 1;\nlet b;\n", "Formatted TypeScript."},
        {A::typescript_format, "const a: number = 1;\n", "const a: number = 1;\n", "TypeScript is already formatted."},
        {A::javascript_format, "function f( a ){return a}", "function f(a) {\n  return a;\n}\n", "Formatted JavaScript."},
        {A::css_format, "a{color:red}", "a {\n  color: red;\n}\n", "Formatted CSS."},
        {A::json_format, "{\"a\":1,\"b\":[1,2]}", "{ \"a\": 1, \"b\": [1, 2] }\n", "Formatted JSON."},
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

}  // namespace
}  // namespace vornalith::transform::testing

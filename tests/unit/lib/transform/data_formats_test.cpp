#include <gtest/gtest.h>

#include <chrono>

#include "action_cases.h"

namespace vornalith::transform::testing {
namespace {

using A = TransformAction;

TEST(DataFormats, CsvToJson) {
    expect_action_cases({
        {A::csv_to_json, "name,age\nAda, 36", "[\n  {\n    \"name\": \"Ada\",\n    \"age\": \"36\"\n  }\n]", "Converted CSV to JSON."},
        {A::csv_to_json, "a; b\n1;2", "[\n  {\n    \"a\": \"1\",\n    \" b\": \"2\"\n  }\n]", "Converted CSV to JSON."},
        {A::csv_to_json, "\"x,y\";z\n1;2", "[\n  {\n    \"x,y\": \"1\",\n    \"z\": \"2\"\n  }\n]", "Converted CSV to JSON."},
        {A::csv_to_json, "a,b", "[]", "Converted CSV to JSON."},
        {A::csv_to_json, " \n ", "[]", "Converted CSV to JSON."},
        {A::csv_to_json, "[]", "[]", "CSV is already valid JSON."},
        // Quoted line breaks and doubled quotes; ragged rows; a blank line gives no object.
        {A::csv_to_json, "a,b\n\"1\n2\",\"say \"\"hi\"\"\"\n\n3,4,5\n6",
         "[\n  {\n    \"a\": \"1\\n2\",\n    \"b\": \"say \\\"hi\\\"\"\n  },\n  {\n    \"a\": \"3\",\n    \"b\": \"4\"\n  },\n"
         "  {\n    \"a\": \"6\"\n  }\n]",
         "Converted CSV to JSON."},
        // A column without a name is left out; a record with no named field is "{}".
        {A::csv_to_json, "a,,c\n1,2,3\n,x", "[\n  {\n    \"a\": \"1\",\n    \"c\": \"3\"\n  },\n  {\n    \"a\": \"\"\n  }\n]",
         "Converted CSV to JSON."},
        {A::csv_to_json, ",x\n1", "[\n  {}\n]", "Converted CSV to JSON."},
        // Only an empty line is skipped: a record of empty or blank fields is an object of empty strings.
        {A::csv_to_json, "a,b\n1,2\n,\n3,4",
         "[\n  {\n    \"a\": \"1\",\n    \"b\": \"2\"\n  },\n  {\n    \"a\": \"\",\n    \"b\": \"\"\n  },\n"
         "  {\n    \"a\": \"3\",\n    \"b\": \"4\"\n  }\n]",
         "Converted CSV to JSON."},
        {A::csv_to_json, "a,b\n\"\",\"\"\n", "[\n  {\n    \"a\": \"\",\n    \"b\": \"\"\n  }\n]", "Converted CSV to JSON."},
        {A::csv_to_json, "a\r\n1\r\n\r\n  \r\n2", "[\n  {\n    \"a\": \"1\"\n  },\n  {\n    \"a\": \"\"\n  },\n  {\n    \"a\": \"2\"\n  }\n]",
         "Converted CSV to JSON."},
    });
}

TEST(DataFormats, JsonToCsv) {
    expect_action_cases({
        {A::json_to_csv, R"([{"a": 1, "b": "x,y"}, {"c": null, "a": [1, 2]}])", "a,b,c\n1,\"x,y\",\n\"[1,2]\",,\n", "Converted JSON to CSV."},
        {A::json_to_csv, R"([{"a": null}])", "a\n\"\"\n", "Converted JSON to CSV."},
        {A::json_to_csv, R"([{"q\"k": "line\nbreak", "n": {"x": true}}])", "\"q\"\"k\",n\n\"line\nbreak\",\"{\"\"x\"\":true}\"\n",
         "Converted JSON to CSV."},
        {A::json_to_csv, " [] ", "", "Converted JSON to CSV."},
        {A::json_to_csv, "{}", "JSON to CSV requires a top-level JSON array (e.g. [{...}, {...}]).", ""},
        {A::json_to_csv, "[1]", "JSON to CSV requires an array of objects (e.g. [{...}, {...}]).", ""},
        {A::json_to_csv, "[{}, // c\n]", "Invalid JSON: expected value at line 1 column 6", ""},
    });
}

TEST(DataFormats, JsonToYaml) {
    expect_action_cases({
        {A::json_to_yaml, "{\"a\": 1, // note\n}", "a: 1\n", "Converted JSON to YAML."},
        {A::json_to_yaml, R"({"a": {"b": [1, {"c": "x", "d": []}], "e": {}}, "f": null})",
         "a:\n  b:\n  - 1\n  - c: x\n    d: []\n  e: {}\nf: null\n", "Converted JSON to YAML."},
        // Strings that would read back as something else are quoted.
        {A::json_to_yaml, R"(["true", "1.5", "", "null", "yes", "a: b", 2.0, 1e999])",
         "- \"true\"\n- \"1.5\"\n- \"\"\n- \"null\"\n- \"yes\"\n- 'a: b'\n- 2.0\n- \"1e999\"\n", "Converted JSON to YAML."},
        {A::json_to_yaml, "\"x\"", "x\n", "Converted JSON to YAML."},
        {A::json_to_yaml, "[]", "[]\n", "Converted JSON to YAML."},
        {A::json_to_yaml, "", "Invalid JSON: document is empty.", ""},
        {A::json_to_yaml, "1 2", "Invalid JSON: Text cannot contain more than one JSON value on line 1 column 3", ""},
        // A key that is not UTF-8 after a string value once made the emitter free that value twice.
        {A::json_to_yaml, "{\"q\": \"a b\", \"%tq\xff\": [0]}", "YAML serialization error: a string is not valid UTF-8.", ""},
    });
}

TEST(DataFormats, YamlToJson) {
    expect_action_cases({
        {A::yaml_to_json, "a: 1\nb:\n  - x\n  - true", "{\n  \"a\": 1,\n  \"b\": [\n    \"x\",\n    true\n  ]\n}", "Converted YAML to JSON."},
        {A::yaml_to_json, "a: 1\n---\nb: 2",
         "Invalid YAML: deserializing from YAML containing more than one document is not supported", ""},
        {A::yaml_to_json, "  \n", "Invalid YAML: document is empty.", ""},
        // Anchors and aliases, tags, and the scalar types of the core schema.
        {A::yaml_to_json, "base: &b {x: 1}\ncopy: *b\nname: &n hi\nagain: *n",
         "{\n  \"base\": {\n    \"x\": 1\n  },\n  \"copy\": {\n    \"x\": 1\n  },\n  \"name\": \"hi\",\n  \"again\": \"hi\"\n}",
         "Converted YAML to JSON."},
        {A::yaml_to_json, "- !!str 12\n- '3'\n- 0x1F\n- 1.5e3\n- ~\n- .inf\n- 012\n- yes",
         "[\n  \"12\",\n  \"3\",\n  31,\n  1500.0,\n  null,\n  null,\n  12,\n  \"yes\"\n]", "Converted YAML to JSON."},
        {A::yaml_to_json, "a: 1\na: 2\nb: 3", "{\n  \"a\": 2,\n  \"b\": 3\n}", "Converted YAML to JSON."},
        {A::yaml_to_json, "[1, 2]", "[\n  1,\n  2\n]", "Converted YAML to JSON."},
        {A::yaml_to_json, "? [1]\n: x", "Invalid YAML: mapping keys must be scalars.", ""},
        {A::yaml_to_json, "a: [1", "Invalid YAML: while parsing a flow sequence, did not find expected ',' or ']' at line 2 column 1", ""},
    });
}

// Hostile documents end in one sentence, quickly and in bounded memory.
TEST(DataFormats, AliasBombsAndDeepNestingAreRefused) {
    std::string laughs = "a: &a [\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\"]\n";
    for (char c = 'b'; c <= 'j'; ++c) {
        const char prev = static_cast<char>(c - 1);
        laughs += std::string(1, c) + ": &" + c + " [";
        for (int i = 0; i < 9; ++i) laughs += std::string(i ? "," : "") + "*" + prev;
        laughs += "]\n";
    }
    // Few nodes, but each alias copies a megabyte.
    std::string wide = "big: &big " + std::string(1 << 20, 'x') + "\ncopies: [";
    for (int i = 0; i < 300; ++i) wide += i ? ", *big" : "*big";
    wide += "]";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run_action(A::yaml_to_json, laughs).message, "Invalid YAML: aliases expand into too many nodes.");
    EXPECT_EQ(run_action(A::yaml_to_json, wide).message, "Invalid YAML: aliases expand into too many nodes.");
    EXPECT_EQ(run_action(A::yaml_to_json, std::string(100'000, '[') + std::string(100'000, ']')).message,
              "Invalid YAML: nesting is deeper than 128 levels.");
    EXPECT_EQ(run_action(A::json_to_yaml, std::string(100'000, '[')).message,
              "Invalid JSON: Maximum nesting depth exceeded on line 1 column 129");
    // Far above a refusal's time even in the sanitized build on a loaded machine; an expansion the
    // limits missed would not end at all.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
}  // namespace vornalith::transform::testing

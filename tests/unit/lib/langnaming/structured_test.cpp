// Namers of tables, JSON, YAML and TOML.
#include <gtest/gtest.h>

#include <string>

#include "extractors.h"
#include "naming_cases.h"

using namespace vornalith::langnaming;

// The first line is the header, and the first column that isn't an identifier, a time, a
// coordinate or a numbered placeholder gives the name. If none qualifies, the shape does: five
// columns and two rows give 5-cols-2-rows, and a header alone gives 3-cols.
TEST(CsvNamer, NamesTablesByTheirFirstInformativeColumnOrShape) {
    // Only comma and tab separate columns, so a semicolon header stays one long name. Blanks and
    // both kinds of quote are stripped from a column. An empty first line yields nothing, even
    // when a usable header follows.
    expect_names(name_from_csv_header, {
        {"id,Product Name,price\n1,Lamp,9", "Product Name"},
        {"\"id\",\"created_at\",\"Revenue\"\n", "Revenue"},
        {"ID\tName\tPrice\n", "Name"},
        {"name\tnotes, misc\n", "name\tnotes"},  // one tab, one comma: the comma wins the tie
        {"user_id,col_1,field_b,lat,lng\n1,2,3,4,5\n6,7,8,9,10\n", "5-cols-2-rows"},
        {"id,uuid,timestamp", "3-cols"},
        {"a_id,col12,Unnamed_3", "3-cols"},
        {"x,y,z", "z"},
        {"id,,name", "name"},
        {"V_10,fieldB,vx,Modified_At\r\n1,2,3,4\r\n", "4-cols-1-rows"},
        {"_id,café", "café"},
        {" 'id' , \"'Total'\" \n", "Total"},
        {"id;name;price", "id;name;price"},
        {",,,", std::nullopt},
        {"\nid,name\n", std::nullopt},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
    });
}

// Known documents are recognised by their top-level keys, sometimes together with a value, and are
// named by their own title or by a fixed name. Each near miss in the table shows which key or
// value decides.
TEST(JsonNamer, RecognisesDocumentKinds) {
    // Where no kind fits, a key of the text becomes the name: a type of Topology is not a map of
    // features and gives type, and an extra scripts key turns vscode-tasks into version. A
    // container name loses its leading slash, and if nothing is left the name is docker-container.
    expect_names(name_from_json_text, {
        {R"({"name": "invoice-tool", "version": "1.2.0", "scripts": {"build": "tsc"}})", "invoice-tool"},
        {R"({"name": "", "version": "1", "dependencies": {}})", "name"},
        {R"({"$schema": "x", "title": "Order"})", "Order"},
        {R"({"$schema": "https://json-schema.org/draft/2020-12/schema", "type": "object"})", "json-schema"},
        {R"({"$schema": "x", "properties": {}})", "properties"},
        {R"({"compilerOptions": {"strict": true}})", "tsconfig"},
        {R"({"extends": "./base.json", "compilerOptions": {}})", "tsconfig"},
        {R"({"type": "FeatureCollection", "features": []})", "geojson"},
        {R"({"type": "Topology"})", "type"},
        {R"({"root": true, "extends": ["x"], "rules": {}})", "eslint-config"},
        {R"({"presets": ["@babel/env"], "targets": "defaults"})", "babel-config"},
        {R"({"semi": false, "printWidth": 100})", "prettier-config"},
        {R"({"editor.fontSize": 14})", "vscode-settings"},
        {R"({"version": "0.2.0", "configurations": []})", "vscode-launch"},
        {R"({"version": "2.0.0", "tasks": []})", "vscode-tasks"},
        {R"({"version": "2.0.0", "tasks": [], "scripts": {}})", "version"},
        {R"({"packages": ["p/*"], "npmClient": "yarn"})", "lerna-config"},
        {R"({"npmScope": "acme", "projects": {}})", "nx-workspace"},
        {R"({"Id": "4f1c", "Created": "x", "State": {}, "Config": {}, "Name": "/web-1"})", "container-web-1"},
        {R"({"Id": "4f1c", "Created": "x", "State": {}, "Config": {}, "Name": "/"})", "docker-container"},
        {R"({"name": "acme/billing", "require": {}, "autoload": {}})", "acme/billing"},
        {R"({"openapi": "3.0.0", "info": {"version": "1", "title": " Pet Store "}})", "Pet Store"},
        {R"({"openapi": "3.0.0", "paths": {}})", "openapi"},
    });
}

// The namer reads text that needn't be valid JSON, so comments in front, a second object behind or
// a missing end do no harm. Only keys at the depth of the first object count: a nested
// compilerOptions leaves the name at config.
TEST(JsonNamer, ScansKeysAtOneDepthWithoutParsing) {
    std::string many = "{";
    // Forty plain keys come first, so compilerOptions is the forty-first and lies beyond what the
    // scan looks at; the name is then the first key, k0.
    for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\": 1, ";
    many += "\"compilerOptions\": {}}";

    // Brackets inside a string must not change the depth, and an escaped quote must not end it;
    // the note and x\"y rows would otherwise lose their place. The long title is cut at a blank:
    // 58 bytes end after southern, and the next word would pass 60.
    expect_names(name_from_json_text, {
        {R"({"id": 7, "type": "object", "properties": {}})", "properties"},
        {R"({"config": {"compilerOptions": {}}})", "config"},
        {R"([{"id": 1, "title": "Buy milk"}, {"id": 2, "title": "Call Bob"}])", "Buy milk"},
        {"[1, 2, 3]", std::nullopt},
        {R"([[{"a": 1}]])", "a"},
        {R"({"Title": "Quarterly numbers for the northern region and the southern region of 2024"})",
         "Quarterly numbers for the northern region and the southern"},
        {R"({"a": 1}{"b": 2})", "a"},
        {R"({"note {[": "x", "error": "  Disk full  "})", "note {["},
        {R"({"id": "x\"y", "error": "  Disk full  "})", "Disk full"},
        {"// settings\n{\"id\": 1, \"theme\": \"dark\"}", "theme"},
        {R"({"id": 1, "_id": 2, "metadata": {}})", std::nullopt},
        {"{\"title\": \"unterminated", "unterminated"},  // value runs to the end
        {"{\"key", std::nullopt},
        {many, "k0"},
        {"  ", std::nullopt},
        {"plain words", std::nullopt},
    });
    // The two bytes of the accented letter sit in an ordinary literal between the raw ones,
    // because a raw string would keep the escapes as plain characters.
    std::string cut = R"({"name": ")" + std::string(59, 'n') + "\xc3\xa9" + R"("})";
    // The letter covers bytes 59 and 60 counted from zero, so a cut at 60 would split it; the
    // value ends before it.
    EXPECT_EQ(name_from_json_text(cut), std::string(59, 'n'));
}

// Blank lines are skipped, with either line ending, but the first record is final: an empty object
// yields no name although the next record has a key.
TEST(JsonlNamer, NamesTheFirstNonBlankRecordOnly) {
    expect_names(name_from_jsonl, {
        {"\n  \n{\"event\": \"login\"}\n{\"user\": \"x\"}\n", "event"},
        {"{}\n{\"user\": \"x\"}\n", std::nullopt},
        {"\r\n{\"title\": \"First\"}\r\n", "First"},
        {"", std::nullopt},
    });
}

// A set of top-level keys tells the kind, and a value from the file is joined with the kind where
// there is one. Without such a value a fixed name stands in, as compose or ansible-playbook.
TEST(YamlNamer, RecognisesFileKinds) {
    // The expected names are raw, so capitals and blanks stay, as in ansible-Configure web
    // servers; slugs are made later. A lone services key with an empty entry isn't enough for a
    // compose file and gives nothing. Lists count in both forms, so stages: [build, test] and a
    // list with dashes both yield the first stage.
    expect_names(name_from_yaml, {
        {"version: '3'\nservices:\n  web:\n    image: nginx\n  db:\n    image: postgres\n", "web-compose"},
        {"services:\n  build:\n    context: .\n", "compose"},
        {"services:\n  api:\n", std::nullopt},
        {"name: CI\non:\n  push:\njobs:\n  build:\n", "CI-workflow"},
        {"on:\n  push:\njobs:\n  build:\n", "github-actions-workflow"},
        {"apiVersion: apps/v1\nkind: Deployment\nmetadata:\n  name: web-frontend\n", "Deployment-web-frontend"},
        {"apiVersion: v1\nkind: Namespace\n", "Namespace"},
        {"openapi: 3.0.0\ninfo:\n  title: Pet Store\n", "Pet Store-openapi"},
        {"swagger: '2.0'\npaths: {}\n", "swagger-spec"},
        {"AWSTemplateFormatVersion: '2010-09-09'\nDescription: Static site bucket\n", "Static site bucket-cfn"},
        {"Resources:\n  B: {}\nOutputs:\n  O: {}\n", "cloudformation-template"},
        {"- hosts: webservers\n  tasks:\n", "ansible-webservers"},
        {"- name: Configure web servers\n  hosts: all\n", "ansible-Configure web servers"},
        {"  - become: yes\n    tasks:\n", "ansible-playbook"},
        {"apiVersion: v2\nname: my-chart\ntype: application\nappVersion: 1.0\n", "helm-my-chart"},
        {"stages: [build, test]\nimage: node\n", "build-gitlab-ci"},
        {"stages:\n  - lint\n  - test\nvariables:\n", "lint-gitlab-ci"},
        {"stages:\ninclude: x\n", "gitlab-ci"},
        {"language: python\nscript: pytest\n", "travis-python"},
        {"Services:\n  app:\n    image: x\n", "app-compose"},  // keys compare without ASCII case
    });
}

// A name value comes before the first key, and keys such as version, env or True say too little to
// be used. If only such keys or comments are present, there is no name.
TEST(YamlNamer, FallsBackToTheNameOrFirstInformativeKey) {
    std::string late_services;
    // Twenty plain keys push services to the twenty-first place, too late to mark the text as a
    // compose file, so the first key k0 names it.
    for (int i = 0; i < 20; ++i) late_services += "k" + std::to_string(i) + ": 1\n";
    late_services += "services:\n  web:\n    image: x\n";

    expect_names(name_from_yaml, {
        {"version: 2\nenv: x\nbuild_dir: out\n", "build_dir"},
        {"name: \"  Nightly export \"\nsteps: []\n", "Nightly export"},
        {"version: 1\nTrue: 2\n", std::nullopt},
        {"# only a comment\n\n# another\n", std::nullopt},
        {late_services, "k0"},
        {"", std::nullopt},
    });
}

// A package or project name comes first, even when a tool table follows it. Next come tables and
// keys typical of one tool, then a title or name, and last the first informative table or key.
TEST(TomlNamer, NamesManifestsAndToolConfigurations) {
    // Table names compare without case but keys don't: [Package] is accepted, while NAME is no
    // name and leaves package. One weak sign isn't enough: edition alone gives edition, and only
    // with hard_tabs does it become rustfmt. A dotted key is passed over, so a.b = 1 followed by c
    // = 2 gives c.
    expect_names(name_from_toml, {
        {"[package]\nname = \"invoice-parser\"\nversion = \"0.1.0\"\n", "invoice-parser"},
        {"[project]\nname = \"report-kit\"\n[tool.ruff]\nline-length = 100\n", "report-kit"},
        {"[tool.poetry]\nname = 'poem'\n", "poem"},
        {"[tool.ruff]\nline-length = 100\n", "ruff-config"},
        {"[build-system]\nrequires = [\"x\"]\n[tool.black]\nline-length = 88\n", "black-config"},
        {"[tool.mypy]\nstrict = true\n", "mypy-config"},
        {"[Package]\nname = \"Upper\"\n", "Upper"},
        {"[package]\nNAME = \"x\"\n", "package"},
        {"[package]\nversion = \"1.0.0\"\n", "package"},
        {"[package]\nversion = \"1\"\n[[bin]]\nname = \"cli\"\n", "cli"},
        {"max_width = 100\n", "rustfmt"},
        {"edition = \"2021\"\nhard_tabs = true\n", "rustfmt"},
        {"edition = \"2021\"\n", "edition"},
        {"cognitive-complexity-threshold = 30\n", "clippy-config"},
        {"[build]\njobs = 4\n[source.crates-io]\n[source]\n", "cargo-config"},
        {"[build]\ntarget = \"x\"\n[registries.my]\n", "build"},
        {"title = \"My Notes\"\nbaseURL = \"/\"\n[params]\n", "My Notes"},
        {"[build-system]\n[profile.release]\n[target.x86]\n", std::nullopt},
        {"owner = \"me\"\n[build-dependencies]\n", "owner"},
        {"[build-system]\n[server]\nname = \"edge\"\n", "edge"},
        {"a.b = 1\nc = 2\n", "c"},
        {"# comment\n  # another\n", std::nullopt},
        {" \n\t", std::nullopt},
    });
}

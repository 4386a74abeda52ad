// Short snippets, as a quick note holds them, that some rules used to name wrongly. Each row gives the
// old answer in a comment and the answer now; the last rows of each table are near misses that must
// keep their answer.
#include <gtest/gtest.h>

#include "detector_cases.h"

using langdetect_test::expect_languages;

TEST(ShortSnippets, ColonEndedDefHeaderIsPython) {
    expect_languages({
        // ruby
        {"def parse_invoice_total(lines):\n    total = 0\n    for l in lines:\n        total += float(l)\n"
         "    return total\n",
         "python"},
        // none
        {"def parse_invoice_total(lines):\n    return sum(float(l) for l in lines)\n", "python"},
        {"def total(lines)\n  lines.sum(&:to_f)\nend\n", "ruby"},
    });
}

TEST(ShortSnippets, HashCommentBlocksAreNoHeadings) {
    expect_languages({
        // markdown: a bare "#" line
        {"# Copyright (c) Example Inc.\n#\n# Licensed under the MIT license.\n", std::nullopt},
        // markdown: two single-hash lines in a row
        {"# Copyright 2007 Example, Inc. All Rights Reserved.\n# Licensed under an agreement.\n\n"
         "\"\"\"Abstract base classes for collections.\n",
         std::nullopt},
        // markdown: scored as a heading above a line of code
        {"# Copied from the old helper\ndef find_package(dir)\n  path = File.join(dir, \"package.json\")\n",
         std::nullopt},
        {"# Release notes\n\nSee the [changelog](https://example.org/changes) for details.\n", "markdown"},
        {"# Setup\n## Install\n\n- run the installer\n- restart\n", "markdown"},
    });
}

TEST(ShortSnippets, LineEndsAndBracketsAreNoCsvDelimiters) {
    expect_languages({
        // csv: one semicolon ending each line
        {"package AnyDBM_File;\nuse warnings;\nuse strict;\nuse 5.006_001;\nour $VERSION = 1.01;\n", "perl"},
        // csv: one comma ending each line
        {"    \"name\":  \"WarningLevel\",\n    \"switch\": \"warn:0\",\n    \"comment\": \"\",\n"
         "    \"value\": \"\",\n    \"flags\": []\n",
         "json"},
        // csv: commas inside argument vectors
        {"(defn add [a, b]\n  (+ a, b))\n(defn sub [a, b]\n  (- a, b))\n", "clojure"},
        {"name,price\napple,1\npear,2\nplum,3\n", "csv"},
        {"id;name;\n1;ann;\n2;bob;\n3;cy;\n", "csv"},
    });
}

TEST(ShortSnippets, StyleRulesAreNeitherYamlNorPlainCss) {
    expect_languages({
        // yaml: declarations ending in ";" beside rule braces
        {"    background-color: #ccc;\n    border: 1px solid #333;\n    padding: 0px;\n}\n\ntable.form {\n", "css"},
        // css: a nested "&" selector
        {"button {\n  cursor: pointer;\n\n  &:focus-visible {\n    outline: none;\n  }\n}\n", "scss"},
        // yaml: a selector over indented declarations
        {"ol\n  align-items: flex-start\n  display: flex\n  flex-wrap: wrap\n", "sass"},
        // yaml
        {"  font-size: $body-font-size\n  font-weight: $body-weight\n  line-height: $body-line-height\n\na\n"
         "  color: $link\n",
         "sass"},
        {"server:\n  port: 8080\n  host: example.org\nlogging:\n  level: debug\n", "yaml"},
        {"steps:\n  - name: build\n    run: make\n  - name: test\n    run: make test\n", "yaml"},
    });
}

TEST(ShortSnippets, OtherLanguagesMarksOutweighNoMore) {
    expect_languages({
        // python: an import and a Swift attribute read as a decorator
        {"import Foundation\n\n@available(*, deprecated, renamed: \"PluginCallResultData\")\n"
         "public typealias PluginCallErrorData = [String: Any]\n",
         std::nullopt},
        // java: a class whose supertypes follow a colon
        {"import Foundation\n\n@objc(CAPApplicationDelegateProxy)\n"
         "public class ApplicationDelegateProxy: NSObject, UIApplicationDelegate {\n",
         "swift"},
        // typescript: Kotlin functions with typed parameters
        {"    fun setToolbar(toolbar: CustomToolbar)\n\n    fun setToolbarHidden(hidden: Boolean)\n\n"
         "    fun setTranslucent(translucent: Boolean)\n\n    // Navigation\n    fun canNavigateBack(): Boolean\n",
         "kotlin"},
        // shell: "source =" assigns a variable
        {"require \"json\"\n\npackage = JSON.parse(File.read(File.join(__dir__, \"package.json\")))\n"
         "version = package['version']\n\nsource = { :git => 'https://example.org/repo.git' }\n"
         "if version == '1000.0.0'\n  # An unpublished version\n",
         "ruby"},
        // toml: a value that is a variable of code
        {"  s.name     = \"Demo\"\n  s.version  = version\n  s.summary  = \"A demo pod.\"\n", std::nullopt},
        {"source ~/.bashrc\nexport PATH=\"$HOME/bin:$PATH\"\n", "shell"},
        {"[package]\nname = \"demo\"\nversion = \"0.1.0\"\nedition = \"2021\"\n", "toml"},
        {"title = \"Demo\"\nenabled = true\nratio = inf\n", "toml"},
    });
}

TEST(ShortSnippets, VueComponentsAreNotSvelte) {
    expect_languages({
        // svelte: a TypeScript script with `setup` after `lang`
        {"<script lang=\"ts\" setup>\nimport { ref } from 'vue'\nimport { useFlyout } from '../composables/flyout'\n",
         "vue"},
        // svelte: a slot above the template's closing tag
        {"    <slot name=\"aside-bottom\" />\n  </div>\n</template>\n", std::nullopt},
        {"<script lang=\"ts\">\n\tlet { open = $bindable(false) }: Props = $props();\n</script>\n", "svelte"},
    });
}

TEST(ShortSnippets, StyleSheetFragmentsAreNotYamlOrPlainCss) {
    expect_languages({
        // yaml: declarations cut from a rule without its braces
        {"  background-color: transparent;\n  border: medium none;\n  border-bottom: 1px solid var(--gray5);\n",
         "css"},
        // css: a component's style block with the template's closing tag above it
        {"</template>\n\n<style scoped>\n.VPDocFooter {\n  margin-top: 64px;\n}\n", std::nullopt},
        {"name: build\non:\n  push:\n    branches: [main]\n", "yaml"},
        {".footer {\n  margin-top: 64px;\n  padding: 0 24px;\n}\n", "css"},
    });
}

TEST(ShortSnippets, TypedDestructuringIsTypeScript) {
    expect_languages({
        // javascript: the props' type after a destructuring
        {"\t\tchild,\n\t\tdisabled = false,\n\t\t...restProps\n\t}: AlertDialogCancelProps = $props();\n\n"
         "\tconst cancelState = AlertDialogCancelState.create({\n\t\tid: boxWith(() => id),\n\t\tref: boxWith(\n"
         "\t\t\t() => ref,\n\t\t\t(v) => (ref = v)\n\t\t),\n",
         "typescript"},
        {"\tconst {\n\t\tchild,\n\t\t...restProps\n\t} = load();\n\tconst state = create({ id });\n", std::nullopt},
    });
}

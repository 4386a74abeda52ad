// Everyday texts that a few rules used to name wrongly. Each row gives the old answer in a comment
// and the answer now; the rows after the first of each table are near misses that must keep theirs.
#include <gtest/gtest.h>

#include "detector_cases.h"
#include "langdetect/detectors.h"
#include "langdetect/langdetect.h"
#include "langdetect/scoring.h"

using namespace vornalith::langdetect;

using langdetect_test::expect_languages;

TEST(EverydayTexts, HashCommentsAboveCodeAreNoHeadings) {
    expect_languages({
        // markdown: "#" alone and the line below read as one heading
        {"#\n#-- settings\nmy $x = 1;\nprint $x;\n", "perl"},
        // markdown
        {"# Build settings\n[package]\nname = \"demo\"\n", "toml"},
        // markdown
        {"# Build the docs\nfor f in *.md; do\n  pandoc \"$f\" -o \"${f%.md}.html\"\ndone\n", "shell"},
        // markdown
        {"# Clean the build folder\nparam([string]$Path = \"build\")\nRemove-Item -Recurse -Force $Path\n", "powershell"},
        // markdown: a comment at the very end is judged by the code above it
        {"complete -F _demo demo\n\n# ex: filetype=sh\n", std::nullopt},
        // Headings above prose, a list, a code fence, or alone stay headings.
        {"# Shopping list\n\nEggs, milk and bread for the weekend.\n", "markdown"},
        {"# Notes\n\n- one\n- two\n", "markdown"},
        {"# Install\n\n```sh\nmake install\n```\n", "markdown"},
        {"## Usage\nRun the tool once a day.\n", "markdown"},
        {"# Title", "markdown"},
        {"# Service settings\nname: demo\nport: 8080\n", "yaml"},
    });
    // A line of "#" alone never reaches over the line feed.
    EXPECT_FALSE(looks_like_markdown("#\n#-- settings\nplain words here\n", false));
    EXPECT_TRUE(looks_like_markdown("# settings\nplain words here\n", false));
}

TEST(EverydayTexts, JavaPackageLineIsNoKotlinEvidence) {
    expect_languages({
        // kotlin: "package ...;" was Kotlin's strong pattern, and the pair then picked Kotlin
        {"package com.example.app;\n\npublic class Main {\n    public static void main(String[] args) {\n"
         "        System.out.println(\"hi\");\n    }\n}\n",
         "java"},
        // kotlin: the loop's "var x : xs" also reads as a typed Kotlin variable, which no longer
        // overturns Java's far stronger lead
        {"package com.example.app;\n\nimport java.util.List;\n\npublic class Total {\n"
         "    public static int sum(List<Integer> xs) {\n        int total = 0;\n"
         "        for (var x : xs) total += x;\n        return total;\n    }\n}\n",
         "java"},
        // Kotlin without semicolons keeps its package line.
        {"package com.example.app\n\nimport java.util.UUID\n\nclass Session(val id: String) {\n"
         "    var user: String? = null\n}\n",
         "kotlin"},
        {"package com.example.app\n\nfun main() {\n    println(\"hi\")\n}\n", "kotlin"},
    });
    const auto pick = [](int java_strong, int kotlin_strong) {
        return pick_top_language(
            {{"java", java_strong, 0, 0, java_strong + 10}, {"kotlin", kotlin_strong, 0, 0, kotlin_strong}});
    };
    EXPECT_EQ(pick(22, 4), "java");    // kotlin before
    EXPECT_EQ(pick(4, 4), "kotlin");   // as much strong evidence still overturns
    EXPECT_EQ(pick(4, 0), "java");
}

TEST(EverydayTexts, LocalHeaderIncludesAndCommentsAreNoCppEvidence) {
    expect_languages({
        // cpp: the local include of a .h file counted for C++ only
        {"#include <stdio.h>\n#include \"util.h\"\nint main(void) { return 0; }\n", "c"},
        // cpp: and so did "requires" in a comment
        {"#include \"config.h\"\n#include \"list.h\"\n\n/* The caller requires a valid list. */\n"
         "struct node *list_first(struct list *l)\n{\n    return l->head;\n}\n",
         "c"},
        // cpp
        {"/* This module requires the C99 standard library. */\n#include <string.h>\n#include \"buffer.h\"\n\n"
         "void buffer_clear(struct buffer *b)\n{\n    memset(b->data, 0, b->size);\n}\n",
         "c"},
        // A C++ header include, a requires-clause and C++ classes still count.
        {"#include <iostream>\n#include \"widget.hpp\"\n\nint main() {\n    std::cout << \"hi\";\n}\n", "cpp"},
        {"#include \"widget.hpp\"\n\ntemplate <typename T>\n    requires std::integral<T>\nT twice(T x) { return x * 2; }\n",
         "cpp"},
        {"#include \"shape.h\"\n\nclass Circle : public Shape {\npublic:\n    double area() const override;\n};\n",
         "cpp"},
    });
}

TEST(EverydayTexts, VueComponentsKeepTheMarksTheyShareWithSvelte) {
    expect_languages({
        // svelte: the slot is Vue syntax as well
        {"<template>\n  <div class=\"card\">\n    <slot name=\"header\"></slot>\n  </div>\n</template>\n", "vue"},
        // svelte: so is a TypeScript script
        {"<script lang=\"ts\" setup>\nimport { ref } from \"vue\"\nconst n = ref(0)\n</script>\n\n"
         "<template>\n  <button @click=\"n++\">{{ n }}</button>\n</template>\n",
         "vue"},
        // svelte: "bind:" matched inside v-bind: and v-on:
        {"<template>\n  <input v-bind:value=\"name\" v-on:input=\"update\" />\n</template>\n", "vue"},
        // svelte: a fragment with too few Vue marks is left to the HTML detector
        {"<div v-bind:title=\"tip\">\n  <span>{{ tip }}</span>\n</div>\n", "html"},
        // Svelte components, with or without a template element, stay Svelte.
        {"<script lang=\"ts\">\n  let { title } = $props();\n</script>\n\n<h1>{title}</h1>\n", "svelte"},
        {"<div class=\"card\">\n  <slot name=\"header\"></slot>\n</div>\n", "svelte"},
        {"<input bind:value={name} />\n<p>Hello {name}</p>\n", "svelte"},
        {"<template>\n  {#if open}\n    <p>Open</p>\n  {/if}\n</template>\n", "svelte"},
    });
}

TEST(EverydayTexts, SassInterpolationAndPropertyLines) {
    expect_languages({
        // scss: the interpolation's braces counted as rule braces, and the Sass detector was never
        // asked, the property lines leaving Data the only family
        {"$gap: 8px\n.card\n  margin-left: #{$gap * 2}\n", "sass"},
        // scss
        {"$prefix: app\n.#{$prefix}-header\n  height: 48px\n", "sass"},
        // css: never asked either
        {"$gap: 8px\n$radius: 4px\n.card\n  padding: $gap\n  border-radius: $radius\n", "sass"},
        // css
        {"@mixin center\n  display: flex\n  align-items: center\n\n.box\n  +center\n  width: 100%\n", "sass"},
        // Braces of rules still make SCSS, interpolated or not; data and plain CSS keep their answers.
        {"$gap: 8px;\n.card {\n  margin-left: #{$gap * 2};\n}\n", "scss"},
        {"$gap: 8px;\n.card {\n  margin: $gap;\n}\n", "scss"},
        {"name: demo\nversion: 1\n", "yaml"},
        {".card {\n  margin: 0;\n}\n", "css"},
    });
    // An interpolation left open is no interpolation.
    EXPECT_FALSE(looks_like_sass("$gap: 8px\n.card\n  margin-left: #{$gap * 2\n", false));
}

TEST(EverydayTexts, JsonMustParse) {
    expect_languages({
        // json: it began with "[", ended with "]" and its brackets balanced
        {"[tool.lint]\nselect = [\"E\", \"F\"]\nignore = [\"E501\"]\n", "toml"},
        // json
        {"[server]\nports = [8000, 8001]\nhosts = [\"alpha\", \"beta\"]\n", "toml"},
        // JSON keeps its answer: comments are read, and with a trailing comma the quoted keys decide.
        {"{\n  // editor settings\n  \"editor.tabSize\": 2,\n  \"files.trimTrailingWhitespace\": true,\n}\n", "json"},
        {"[\"a\", \"b\"]\n", "json"},
        {"[1, 2, 3]\n", "json"},
        {"{\"a\": 1}\n{\"a\": 2}\n", "jsonl"},
    });
}

TEST(EverydayTexts, JsonReadingIsBoundedInDepth) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(has_json_shape(nested(100)));
    EXPECT_FALSE(has_json_shape(nested(513)));
    EXPECT_FALSE(has_json_shape(nested(25'000)));  // as deep as the detection cap allows
}

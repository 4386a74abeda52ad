#include <gtest/gtest.h>

#include "langdetect/detectors.h"
#include "langdetect/langdetect.h"
#include "langdetect/pipeline.h"

using namespace vornalith::langdetect;

namespace {

// A JSON array of numbers of exactly `size` bytes: JSON by its shape alone.
std::string number_array(std::size_t size) {
    std::string s = "[1";
    while (s.size() + 4 <= size) s += ",11";
    while (s.size() + 1 < size) s += "1";
    s += "]";
    return s;
}

}  // namespace

TEST(Pipeline, FileNameWinsOverContentEvenWhenEmpty) {
    EXPECT_EQ(detect_text_language("", std::string_view("notes.md")), "markdown");
    EXPECT_EQ(detect_text_language("{\"a\": 1}", std::string_view("x.py")), "python");
    EXPECT_EQ(detect_text_language("{\"a\": 1}", std::string_view("unknown.xyz")), "json");
    EXPECT_EQ(detect_text_language("{\"a\": 1}", std::nullopt), "json");
}

TEST(Pipeline, BlankContentAndByteOrderMark) {
    EXPECT_EQ(detect_text_language(""), std::nullopt);
    EXPECT_EQ(detect_text_language(" \n\t\r\n\u3000 "), std::nullopt);
    EXPECT_EQ(detect_text_language("\xEF\xBB\xBF  \n "), std::nullopt);
    EXPECT_EQ(detect_text_language("\xEF\xBB\xBF{\"a\": [1, 2]}"), "json");
    EXPECT_EQ(detect_text_language("\xEF\xBB\xBF\n#!/bin/sh\necho hi"), "shell");
    // Only a leading BOM is removed.
    EXPECT_EQ(prepare_text("  \xEF\xBB\xBF{}").text, "\xEF\xBB\xBF{}");
}

TEST(Pipeline, DetectionCap) {
    const std::string exact = number_array(50'000);
    ASSERT_EQ(exact.size(), 50'000u);
    auto p = prepare_text(exact);
    EXPECT_FALSE(p.truncated);
    EXPECT_EQ(p.text.size(), 50'000u);
    EXPECT_EQ(detect_text_language(exact), "json");  // shape test: only for untruncated text

    const std::string longer = number_array(50'001);
    p = prepare_text(longer);
    EXPECT_TRUE(p.truncated);
    EXPECT_EQ(p.text.size(), 50'000u);
    EXPECT_NE(detect_text_language(longer), "json");  // cut: needs a quoted key, and has none

    std::string multibyte(49'999, 'a');
    multibyte += "\xE2\x82\xAC";  // a three-byte character over the boundary
    p = prepare_text(multibyte);
    EXPECT_TRUE(p.truncated);
    EXPECT_EQ(p.text.size(), 49'999u);

    std::string fits(49'997, 'a');
    fits += "\xE2\x82\xAC";  // ends exactly at the cap
    p = prepare_text(fits);
    EXPECT_FALSE(p.truncated);
    EXPECT_EQ(p.text.size(), 50'000u);
}

TEST(Pipeline, InterpreterLines) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"#!/usr/bin/env python3\nprint(1)", "python"},
        {"#!/bin/bash\nls", "shell"},
        {"#!/bin/zsh", "shell"},
        {"#!/usr/bin/env node\nx()", "javascript"},
        {"#!/usr/bin/env nodejs", "javascript"},
        {"#!/usr/bin/env -S deno run\nx()", "typescript"},
        {"#!/usr/bin/perl -w\n1;", "perl"},
        {"#!/usr/bin/php", "php"},
        {"#!/usr/bin/env ruby", "ruby"},
        {"   \n  #!/bin/sh\nls", "shell"},                  // the prepared text is trimmed first
        {"#!/usr/bin/env pythonista\nprint(1)", std::nullopt},  // no rule: the cascade goes on
    };
    for (const auto& [text, language] : cases) {
        EXPECT_EQ(interpreter_language(prepare_text(text).text), language) << text;
    }
    // awk matches no rule and the early detectors still run.
    EXPECT_EQ(detect_text_language("#!/usr/bin/awk -f\n<?php echo $x; ?>"), "php");
    EXPECT_EQ(interpreter_language("#!"), std::nullopt);
    EXPECT_EQ(interpreter_language("# !/bin/sh"), std::nullopt);
}

TEST(Pipeline, TypicalTexts) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"SELECT id, name FROM users WHERE id = 1;\nSELECT * FROM orders WHERE total > 10;", "sql"},
        {"name: demo\nversion: 1\nitems:\n  - a\n  - b", "yaml"},
        {"[package]\nname = \"demo\"\nversion = \"0.1.0\"", "toml"},
        {"# Title\n\nSome text with a [link](http://x.org).\n\n- item", "markdown"},
        {"fn main() {\n    let mut x = 1;\n    println!(\"{}\", x);\n}", "rust"},
        {"package main\n\nimport \"fmt\"\n\nfunc main() {\n\tfmt.Println(\"hi\")\n}", "go"},
        {"def greet(name):\n    return f\"hi {name}\"\n\nclass A:\n    pass", "python"},
        {"#include <stdio.h>\nint main(void) {\n  printf(\"hi\\n\");\n  return 0;\n}", "c"},
        {"a,b,c\n1,2,3\n4,5,6\n7,8,9", "csv"},
        {"{\"a\":1}\n{\"a\":2}", "jsonl"},
        {"<!DOCTYPE html>\n<html><body></body></html>", "html"},
        {"FROM debian:12\nRUN apt-get update", "dockerfile"},
        {"hello", std::nullopt},
        {"x = 1\ny = 2", std::nullopt},  // Data and Config candidates, but no language keeps a score
    };
    for (const auto& [text, language] : cases) EXPECT_EQ(detect_text_language(text), language) << text;
}

TEST(Pipeline, LateDetectorsAreGatedByTheCandidateFamilies) {
    // A prompt by its own marks, but the only candidate family is Code: the prompt detector is not asked.
    const char* code_first = "You are a bot; reply in JSON.\nimport os\nimport sys\nrun(a);";
    ASSERT_TRUE(looks_like_prompt(code_first, false));
    EXPECT_EQ(detect_text_language(code_first), "python");
    // The same role line in prose is a prompt.
    EXPECT_EQ(detect_text_language("You are a bot, reply briefly and kindly\nzz"), "prompt");
    // No family scores at all (three words): every late detector runs, and Markdown answers.
    EXPECT_EQ(detect_text_language("# Title\n\n- one\n- two"), "markdown");
}

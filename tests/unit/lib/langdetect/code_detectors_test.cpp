/*
 * Runs short texts through six detectors that judge code and prompts by rules, each row handed to
 * check, which calls the detector with false as its second argument, so these are verdicts on
 * whole texts. Many rows are near twins of a neighbour, so the pair shows which detail turns the
 * answer. Sums in trailing comments are the points a text collects.
 */
#include <gtest/gtest.h>

#include "detector_cases.h"
#include "langdetect/detectors.h"

using namespace vornalith::langdetect;

using langdetect_test::check;

// An XML declaration also starts with "<?", so the last two rows keep it apart from a short PHP
// tag: "$x = 1" counts after "<?" but not after "<?xml", while a later "<?php" still decides.
TEST(CodeDetectors, Php) {
    check(looks_like_php, {
        {"<html>\n<?php echo 1; ?>", true},
        {"<? $x = 1; ?>", true},
        {"<? echo 'x' ?>", true},
        {"<?\nfoo();", false},
        {"<?xml version=\"1.0\"?>\n<?php echo 1;", true},
        {"<?xml version=\"1.0\"?><a>$x = 1</a>", false},
    });
}

// A FROM line needs another instruction after it, and RUN may not come first; keywords match in
// either case. The syntax comment is enough alone, even above "hello".
TEST(CodeDetectors, Dockerfile) {
    check(looks_like_dockerfile, {
        {"# syntax=docker/dockerfile:1\nhello", true},
        {"FROM debian", false},
        {"FROM debian:12 AS build\nRUN make", true},
        {"# base\nFROM --platform=linux/amd64 node:20\nCOPY . .", true},
        {"FROM $BASE\nRUN x", false},       // the image reference must be plain
        {"ARG BASE\nFROM $BASE\nRUN x", true},  // after ARG the FROM line is not examined
        {"RUN x\nFROM y", false},
        {"from alpine\nrun ls", true},
    });
}

TEST(CodeDetectors, Scss) {
    check(looks_like_scss, {
        {"$main: #333;\n.box {\n  color: $main;\n}", true},  // 2 + 2 + 1
        {".box {\n  color: red;\n}\n.a { margin: 0; }", false},  // no variable, no Sass at-rule
        {"@mixin m {\n  a: b;\n}", true},
        {"$a: 1", false},                                       // one line
        {"<style>\n$a: 1;\n</style>", false},
    });
}

// Two variables pass without any indented line, but one variable and a bare selector need a
// property indented by two spaces or more.
TEST(CodeDetectors, Sass) {
    check(looks_like_sass, {
        {"$a: 1\n$b: 2", true},
        {"$a: 1\nbody", false},
        {"$a: 1\nbody\n  color: red", true},
        {"$a: 1\nbody\n color: red", false},  // one space of indentation is not enough
        {"$a: 1;\n.x { color: red }", false},
        {"=button\n  @include m", true},
    });
}

// The sums fix the bound: 3 + 2 = 5 is refused and 3 + 2 + 1 = 6 is accepted, so a change of any
// weight can flip the second or third row.
TEST(CodeDetectors, Sql) {
    check(looks_like_sql, {
        {"CREATE TABLE t (\n  id INTEGER\n);", true},              // 5 + 3
        {"SELECT name FROM users\nWHERE id = 1", false},           // 3 + 2
        {"SELECT name FROM users;\nWHERE id = 1;", true},          // + 1
        {"-- users\nSELECT name FROM users\nWHERE id = 1", true},  // + 2
        {"SELECT 1;", false},
        {"const x = 1\nSELECT * FROM t;\nSELECT * FROM u;", false},
        {"SELECT a FROM t WHERE x => 1;\nSELECT b FROM t;", false},
        {"# Queries\nSELECT a FROM t;\nSELECT b FROM u;", false},  // Markdown
        {"[x]\nSELECT a FROM t;", false},
    });
}

// Sums of 4, 5 and 6 are accepted and 5 - 3 = 2 is refused.
TEST(CodeDetectors, Prompt) {
    const std::string filler = "zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz zz\n";
    // At least 300 bytes of neutral words push the task sentences back; the same two sentences are
    // accepted at the start of a text, so position alone makes that row false.
    std::string late_task;
    while (late_task.size() < 300) late_task += filler;
    check(looks_like_prompt, {
        {"You are a helpful bot. Always reply.", false},  // 39 bytes
        {"You are a helpful assistant for cooking.\nAlways answer briefly.", true},  // 5 + 1
        {"User: what is the weather like today?\nAssistant: it is sunny.", true},  // two labels
        {"User: what is the weather like today in Paris?", false},                 // one label
        {"Context: a small shop\nTask: write copy\n1. Be brief", true},            // 3 + 2
        {"1. Buy milk and eggs today\nNotes about shopping list here", false},
        {"Summarize the article below.\nRespond in plain English.", true},          // 2 + 2
        {late_task + "Summarize the article below.\nRespond in plain English.", false},
        {"You are a bot that helps.\nconfig:\n  name: x\n  mode: y\n  level: z", false},  // 5 - 3
        {"<|system|> you help people with their questions <|user|> hi", false},  // opens with "<"
        {"Chat log:\n<|system|> you help people <|user|> hi", true},
    });
}

/*
 * Checks the public entry points end to end: content and a language go in, and a finished file
 * name comes out. The first test shows what is added to the raw name, namely lower case, hyphens,
 * an extension and, for some kinds, a suffix. The second sends long lines through the same steps
 * and holds the stem and its repeatability.
 */
#include <gtest/gtest.h>

#include "adversarial_inputs.h"
#include "langnaming/langnaming.h"

using namespace vornalith::langnaming;

// The same e-mail text is given once as email and once as text, and both must end in -email.txt,
// so the suffix follows from the content and not from the language argument. parseArgs-formatDate
// shows the rewriting: camel case is split and lowered to parse-args-format-date.
TEST(CodeNamingPipeline, NamesFilesThroughTheWholePipeline) {
    // Views are enough because the rows are string literals, which live as long as the program. A
    // row built at run time would need an owner.
    struct Case {
        std::string_view content, language, file_name;
    } cases[] = {
        {"exports.main = run;\nexports.parseArgs = parse;\nexports.formatDate = fmt;", "javascript",
         "parse-args-format-date.js"},
        {"package main\n\nfunc main() {\n}\n\nfunc parseFlags() {\n}\n", "go", "parse-flags.go"},
        {"INSERT INTO audit_log SELECT * FROM events", "sql", "audit-log-events.sql"},
        {"Subject: Re: Fwd: [EXT] Quarterly numbers\nFrom: Sales\nTo: Finance\n\nHi all,\nNumbers attached.\n",
         "email", "quarterly-numbers-email.txt"},
        {"Subject: Re: Fwd: [EXT] Quarterly numbers\nFrom: Sales\nTo: Finance\n\nHi all,\nNumbers attached.\n",
         "text", "quarterly-numbers-email.txt"},
        {"You are a helpful assistant.", "prompt", "helpful-assistant-prompt.txt"},
        {"#ifndef MY_PARSER_H\n#define MY_PARSER_H\n#endif\n", "c", "my-parser.c"},
        {"FROM node:20-alpine AS build\n", "dockerfile", "build.dockerfile"},
        {"/* Theme: Dark Mode */\n", "scss", "dark-mode.scss"},
        {"{% extends \"layouts/base.html\" %}", "jinja", "extends-base.j2"},
        {"server_name localhost;\nlisten 8080;\n", "nginx", "nginx-8080.conf"},
        {"@keyframes fadeIn {}\n", "css", "fade-in.css"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(suggest_file_name(c.content, c.language).file_name, c.file_name) << c.content;
    }
}

// Patterns that backtrack badly stop at the engine's match limit, which counts as no match: every
// namer still answers for a long hostile line, and answers the same each time.
TEST(CodeNamingPipeline, AnswersForAdversarialLines) {
    for (const auto& input : adversarial_inputs()) {
        SCOPED_TRACE(testing::Message() << input.language << ": " << input.content.substr(0, 40));
        // The length is part of the case: a shortened input would no longer strain the patterns,
        // and the test would pass without proving much.
        EXPECT_EQ(input.content.size(), 5000u);
        NameSuggestion first = suggest_name_for_content(input.content, input.language);
        EXPECT_EQ(first.language, input.language);
        EXPECT_EQ(first.stem, input.stem);
        // The second call repeats the same arguments, so state left behind by the first would show
        // up as a different stem.
        EXPECT_EQ(suggest_name_for_content(input.content, input.language).stem, first.stem);
    }
}

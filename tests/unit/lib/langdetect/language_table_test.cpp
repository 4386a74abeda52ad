/*
 * Pins the built-in language table: its identifiers and their order, the number and text of its
 * patterns, the order in which detectors are asked, and that the patterns compile. The totals and
 * positions are fixed numbers, so an edit to the table has to be matched here. The last test also
 * runs code that compiles patterns on first use.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "langdetect/detectors.h"
#include "langdetect/langdetect.h"
#include "langdetect/language_table.h"
#include "langdetect/pipeline.h"
#include "langdetect/scoring.h"

using namespace vornalith::langdetect;

// Order is part of the contract: the spot checks below index the table by position, so a language
// inserted before "ruby" would move it from 27.
TEST(LanguageTable, IdentifiersInTableOrder) {
    const auto& ids = known_language_ids();
    ASSERT_EQ(ids.size(), 43u);
    const std::vector<std::string> expected = {
        "angular", "c",      "clojure", "cpp",    "csharp", "css",    "csv",     "dart",   "dockerfile",
        "email",   "go",     "html",    "java",   "javascript", "jinja", "jsonl", "json",  "kotlin",
        "markdown", "nginx", "objectivec", "objectivecpp", "perl", "php", "powershell", "prompt", "python",
        "ruby",    "rust",   "sass",    "scala",  "scss",   "shell",  "cmd",     "sql",    "svelte",
        "swift",   "text",   "toml",    "typescript", "vue", "xml",   "yaml"};
    EXPECT_EQ(ids, expected);
}

// The match is exact, including case, and whatever is unknown or empty falls back to "text",
// itself a listed identifier.
TEST(LanguageTable, CanonicalIdentifier) {
    EXPECT_EQ(canonical_language_id("rust"), "rust");
    EXPECT_EQ(canonical_language_id("RUST"), "text");
    EXPECT_EQ(canonical_language_id("brainfuck"), "text");
    EXPECT_EQ(canonical_language_id(""), "text");
}

TEST(LanguageTable, VocabularyCounts) {
    std::size_t strong = 0, medium = 0, negative = 0, words = 0, with_patterns = 0;
    for (const auto& def : build_language_table()) {
        const auto& v = def.vocabulary;
        strong += v.strong.size();
        medium += v.medium.size();
        negative += v.negative.size();
        words += v.keywords.size() + v.builtins.size();
        // Negative patterns alone don't count a language here; 40 of the 43 have a strong or
        // medium one.
        if (!v.strong.empty() || !v.medium.empty()) ++with_patterns;
    }
    EXPECT_EQ(strong, 364u);
    EXPECT_EQ(medium, 358u);
    EXPECT_EQ(negative, 89u);
    // 364 + 358 + 89 = 811, the number that must come out again when the compiled patterns are
    // counted below. Keywords and builtins are left out of it.
    EXPECT_EQ(strong + medium + negative, 811u);
    EXPECT_EQ(words, 1411u);
    EXPECT_EQ(with_patterns, 40u);
}

TEST(LanguageTable, SpotChecksOfTheTranscription) {
    const auto& table = build_language_table();
    const auto& ruby = table[27].vocabulary;
    EXPECT_EQ(table[27].id, "ruby");
    // The class holds the double quote twice, which matches the same as once.
    EXPECT_EQ(ruby.strong.front().pattern, R"(\brequire_relative\s+['""])");
    EXPECT_EQ(ruby.medium.back().pattern, R"(:\w+)");
    const auto& clojure = table[2].vocabulary;
    EXPECT_EQ(clojure.medium[4].pattern, "\\(-> ");  // the trailing space is part of the pattern
    // (?m) lets "^" match after each line feed, so a fence is found on later lines too.
    EXPECT_EQ(table[18].vocabulary.strong[1].pattern, "(?m)^```");
    EXPECT_EQ(table[13].vocabulary.strong[0].pattern, R"(\brequire\s*\(['"`])");
    EXPECT_EQ(table[26].vocabulary.strong[2].pattern, "(?m)^>>> ");
    EXPECT_EQ(table[20].vocabulary.builtins.front(), "NSObject");
    // Weights in the negative list are signed: this one is -5, the next check expects 1.
    EXPECT_EQ(table[9].vocabulary.negative.back().weight, -5);
    EXPECT_EQ(table[13].vocabulary.negative.front().weight, 1);
}

// The two lists share no name, and their 9 + 7 = 16 entries are the detectors run in the last
// test. A detector that moves between or within them changes which one is asked first.
TEST(LanguageTable, DetectorListsFollowPriority) {
    const std::vector<std::string_view> early = {"jsonl", "json", "php", "svelte", "vue", "html", "xml", "dockerfile", "csv"};
    const std::vector<std::string_view> late = {"markdown", "scss", "sass", "toml", "sql", "prompt", "yaml"};
    EXPECT_EQ(early_detector_order(), early);
    EXPECT_EQ(late_detector_order(), late);
}

// Every built-in pattern is compiled here, so a bad one fails this test instead of aborting a user's process.
TEST(LanguageTable, EveryBuiltInPatternCompiles) {
    // As many as the languages with a strong or medium pattern counted above.
    EXPECT_EQ(compiled_languages().size(), 40u);
    std::size_t compiled = 0;
    for (const auto& lang : compiled_languages()) compiled += lang.strong.size() + lang.medium.size() + lang.negative.size();
    EXPECT_EQ(compiled, 811u);
    // ASSERT rather than EXPECT, because the next line reads index 5 and must not run on a shorter
    // list.
    ASSERT_EQ(interpreter_rules().size(), 7u);
    EXPECT_EQ(interpreter_rules()[5].id, "shell");
    EXPECT_EQ(language_from_file_name("Dockerfile.dev"), "dockerfile");  // builds the file-name patterns
    // The detectors and the feature patterns compile theirs on first use: run each once.
    EXPECT_TRUE(detect_text_language("Hello there, how are you doing today? I hope that all is well.\nThanks"));
    // The answers are dropped on purpose: a detector that refuses a text early never reaches its
    // later patterns, so two very different texts are tried on each.
    for (auto detect : {looks_like_json, looks_like_jsonl, looks_like_csv, looks_like_toml, looks_like_yaml,
                        looks_like_svelte, looks_like_vue, looks_like_html, looks_like_xml, looks_like_markdown,
                        looks_like_php, looks_like_dockerfile, looks_like_scss, looks_like_sass, looks_like_sql,
                        looks_like_prompt}) {
        // One text that opens with markup and one that passes every opening refusal.
        detect("<!-- x --> {#if a}\n$a: 1;\nb\nc\nd", false);
        detect("$a: 1;\n@mixin m\nb {\n  c: d;\n}\nSELECT a FROM t;\nx = 1\nmore words to pass forty bytes", false);
    }
}

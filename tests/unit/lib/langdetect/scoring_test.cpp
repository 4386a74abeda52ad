#include <gtest/gtest.h>

#include "langdetect/scoring.h"

using namespace vornalith::langdetect;

namespace {

using F = LanguageFamily;

LanguageScore score(const char* id, int strong, int total) { return {id, strong, 0, 0, total}; }

const LanguageScore* find(const std::vector<LanguageScore>& scores, std::string_view id) {
    for (const auto& s : scores) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

}  // namespace

TEST(Scoring, PickTopLanguage) {
    struct Case {
        std::vector<LanguageScore> scores;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{score("rust", 0, 4)}, "rust"},
        {{score("javascript", 4, 9), score("typescript", 2, 7)}, "typescript"},
        {{score("javascript", 4, 9), score("typescript", 0, 7)}, "javascript"},
        {{score("cpp", 4, 8), score("c", 8, 8)}, "cpp"},
        {{score("c", 8, 8), score("cpp", 4, 8)}, "cpp"},
        {{score("kotlin", 0, 8), score("java", 8, 8)}, std::nullopt},
        {{score("python", 5, 8), score("ruby", 5, 8)}, std::nullopt},
        {{score("python", 5, 9), score("ruby", 5, 8)}, "python"},
        {{score("angular", 5, 10), score("javascript", 4, 10), score("typescript", 4, 10)}, "angular"},
    };
    for (const auto& c : cases) EXPECT_EQ(pick_top_language(c.scores), c.expected) << c.scores[0].id;
}

TEST(Scoring, IdentifierTokensAreLowerCased) {
    auto tokens = identifier_tokens("NSObject nsobject NSOBJECT _Grüße 9lives");
    EXPECT_TRUE(tokens.contains("nsobject"));
    EXPECT_TRUE(tokens.contains("_grüße"));
    EXPECT_TRUE(tokens.contains("lives"));
    EXPECT_EQ(tokens.size(), 3u);
}

// ASCII texts are split into tokens by a scan instead of the pattern; an added non-ASCII word makes
// the pattern run and must add no token.
TEST(Scoring, IdentifierTokensOfAsciiTextsAsThePattern) {
    for (std::string text : {"9lives a9b _x x_ __init__ a.b-c $v @Dec x2y3 ALL_CAPS\ttab\nnext", "", "_", "0x1F z"}) {
        EXPECT_EQ(identifier_tokens(text), identifier_tokens(text + " \xC3\xA9\xC3\xA9")) << text;
    }
    EXPECT_EQ(identifier_tokens("9lives a9b x_1"), (std::unordered_set<std::string>{"lives", "a9b", "x_1"}));
}

TEST(Scoring, WordsCountOnlyWithAStrongMatch) {
    // Many Go keywords and builtins, no strong Go pattern.
    // Eight Go keywords and builtins and medium patterns (defer, range, var), no strong pattern.
    auto scores = score_languages("func defer select range make append len cap\nvar x = 1", {F::Code});
    const auto* weak = find(scores, "go");
    ASSERT_NE(weak, nullptr);
    EXPECT_EQ(weak->strong, 0);
    EXPECT_EQ(weak->words, 0);
    EXPECT_EQ(weak->total, weak->medium);
    // One strong pattern (package main, 4+5) plus keyword hits: words capped at 6.
    scores = score_languages("package main\nfunc defer select range make append len cap", {F::Code});
    const auto* go = find(scores, "go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->words, 6);
    EXPECT_EQ(go->total, go->strong + go->medium + 6);
    // Three hits (package, func, defer) count 3; two would count nothing.
    scores = score_languages("package main\nfunc defer", {F::Code});
    ASSERT_NE(find(scores, "go"), nullptr);
    EXPECT_EQ(find(scores, "go")->words, 3);
    scores = score_languages("package main\nfunc", {F::Code});
    ASSERT_NE(find(scores, "go"), nullptr);
    EXPECT_EQ(find(scores, "go")->words, 0);
}

TEST(Scoring, MediumIsCappedAndKeepRule) {
    // Four medium CSS patterns (2 each): capped at 6; no strong pattern.
    auto scores = score_languages("background: red\ncolor: blue\nmargin: 0\npadding: 1", {F::Config});
    const auto* css = find(scores, "css");
    ASSERT_NE(css, nullptr);
    EXPECT_EQ(css->strong, 0);
    EXPECT_EQ(css->medium, 6);
    // A medium score of 3 alone does not enter (nginx listen).
    scores = score_languages("listen 80", {F::Config});
    EXPECT_EQ(find(scores, "nginx"), nullptr);
    // A strong score of 4 alone enters.
    scores = score_languages("proxy_pass http://x", {F::Config});
    ASSERT_NE(find(scores, "nginx"), nullptr);
    EXPECT_EQ(find(scores, "nginx")->total, 4);
}

TEST(Scoring, NegativePatternExcludes) {
    auto scores = score_languages("#include <stdio.h>\nint main() { printf(\"x\"); }", {F::Code});
    ASSERT_NE(find(scores, "c"), nullptr);
    scores = score_languages("#include <stdio.h>\nint main() { printf(\"x\"); std::cout << 1; }", {F::Code});
    EXPECT_EQ(find(scores, "c"), nullptr);
}

TEST(Scoring, FamilyGateAndOrder) {
    // Prose alone scores email, markdown and prompt only.
    auto scores = score_languages("Hi Anna,\nSELECT * FROM t;\nBest regards", {F::Prose});
    for (const auto& s : scores) EXPECT_TRUE(s.id == "email" || s.id == "markdown" || s.id == "prompt") << s.id;
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores.front().id, "email");
    for (std::size_t i = 1; i < scores.size(); ++i) EXPECT_GE(scores[i - 1].total, scores[i].total);
}

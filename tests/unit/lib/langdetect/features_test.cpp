#include <gtest/gtest.h>

#include "langdetect/features.h"

using namespace vornalith::langdetect;

namespace {

using F = LanguageFamily;

struct Measured {
    TextFeatures features;
    std::vector<FamilyScore> scores;
    std::vector<LanguageFamily> candidates;
};

Measured measure(std::string_view text) {
    Measured m;
    m.features = compute_text_features(text, non_empty_lines(text));
    m.scores = family_scores(m.features);
    m.candidates = candidate_families(m.scores);
    return m;
}

double score_of(const Measured& m, F family) {
    for (const auto& s : m.scores) {
        if (s.family == family) return s.score;
    }
    return 0;
}

}  // namespace

TEST(Features, OneLineSelect) {
    auto m = measure("SELECT * FROM users WHERE id = 1;");
    EXPECT_EQ(m.features.words, 5u);
    EXPECT_EQ(m.features.lines, 1u);
    EXPECT_EQ(m.features.sql_line_ratio, 1.0);
    EXPECT_EQ(m.features.semicolon_ratio, 1.0);
    // FROM and WHERE are function words (0.4 of the words): Prose 0.4 - 0.3, far behind Code.
    EXPECT_DOUBLE_EQ(m.features.function_word_ratio, 0.4);
    EXPECT_NEAR(score_of(m, F::Prose), 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(score_of(m, F::Code), 0.45);
    EXPECT_EQ(m.candidates, std::vector<F>{F::Code});
}

TEST(Features, KeyValueLinesGiveDataThenConfig) {
    auto m = measure("name: demo\nversion: 1");
    EXPECT_EQ(m.features.key_value_ratio, 1.0);
    EXPECT_TRUE(m.features.balanced);
    EXPECT_EQ(m.features.words, 3u);
    EXPECT_DOUBLE_EQ(score_of(m, F::Data), 0.5);
    EXPECT_DOUBLE_EQ(score_of(m, F::Config), 0.4);
    EXPECT_EQ(m.scores.size(), 2u);
    EXPECT_EQ(m.candidates, (std::vector<F>{F::Data, F::Config}));
}

TEST(Features, ThresholdsOfProseAndCode) {
    EXPECT_EQ(score_of(measure("Hi Bob, thanks!"), F::Prose), 0.0);              // four words
    EXPECT_EQ(score_of(measure("x = foo(1) && bar(2) || baz(3)"), F::Code), 0.0);  // one line, no SQL
    auto prose = measure("Hello Anna,\nI think that we should meet on Friday. Is that fine with you?\nThanks");
    EXPECT_GT(score_of(prose, F::Prose), 0.5);
    EXPECT_EQ(prose.candidates.front(), F::Prose);
}

TEST(Features, BracketScan) {
    const std::pair<const char*, bool> cases[] = {
        {"f(a[1]) { }", true},
        {")(", false},                  // negative at once even though balanced overall
        {"s = \"(\" + x", true},         // inside a string
        {"s = \"\\\"(\" + x", true},     // an escaped quote does not close the string
        {"a = '(' ", false},             // single quotes do not start strings
        {"{[}]", true},                  // kinds are counted apart, not paired
        {"(((", false},
    };
    for (const auto& [text, balanced] : cases) EXPECT_EQ(brackets_balanced(text), balanced) << text;
}

TEST(Features, IndentCountsBytesOfWhiteSpace) {
    EXPECT_EQ(measure("a\n\tb").features.max_indent, 0u);
    EXPECT_EQ(measure("a\n\t\tb").features.max_indent, 1u);
    EXPECT_EQ(measure("a\n      b").features.max_indent, 3u);
    EXPECT_EQ(measure("a\n\u3000b").features.max_indent, 1u);  // three bytes of ideographic space
}

TEST(Features, NoScoreMeansNoCandidate) {
    auto m = measure("hello");
    EXPECT_TRUE(m.scores.empty());
    EXPECT_TRUE(m.candidates.empty());
}

TEST(Features, ClearLeaderStandsAlone) {
    EXPECT_EQ(candidate_families({{F::Prose, 0.1}, {F::Code, 0.5}}), std::vector<F>{F::Code});
    EXPECT_EQ(candidate_families({{F::Prose, 0.3}, {F::Code, 0.5}, {F::Data, 0.3}}),
              (std::vector<F>{F::Code, F::Prose, F::Data}));
}

// ASCII texts are measured by a scan instead of the patterns; a non-ASCII word added apart from the
// others makes the patterns run, and must change none of the word measures.
TEST(Features, AsciiScanCountsAsThePatterns) {
    const char* texts[] = {
        "The cat and I sat; THE end. Is it? it_is, is9 9is, x_the the_x",
        "Don't you think we're done? Yes, I'm sure, and ourselves themselvesx.",
        "def f(a, b): return a if b else None  # for the win",
        "a-an-and/or:not, no.so; if(then) than=that 'this' \"these\" those\n\tit its of in on at to",
        "WHERE who WHAT why HOW when; myself yourself Yours MINE hers his HER",
    };
    for (std::string text : texts) {
        const auto ascii = measure(text).features;
        const auto mixed = measure(text + " \xC3\xA9\xC3\xA9").features;  // " éé"
        EXPECT_EQ(ascii.words, mixed.words) << text;
        EXPECT_GT(ascii.function_word_ratio, 0) << text;
        EXPECT_DOUBLE_EQ(ascii.function_word_ratio, mixed.function_word_ratio) << text;
        EXPECT_DOUBLE_EQ(ascii.pronoun_ratio, mixed.pronoun_ratio) << text;
    }
    // Words are runs of ASCII letters and apostrophes, also between other characters.
    EXPECT_EQ(measure("don't x'y 'q' \xC3\xA9t\xC3\xA9 \xC3\xBC" "ber a1b").features.words, 7u);
}

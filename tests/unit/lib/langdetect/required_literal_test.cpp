#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "langdetect/language_table.h"
#include "langdetect/line_views.h"
#include "langdetect/required_literal.h"
#include "langdetect/scoring.h"

using namespace vornalith::langdetect;

TEST(RequiredLiteral, Extraction) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(\b\w+\.unwrap\(\))", ".unwrap()"},
        {R"(\bstd::(move|forward)\s*\()", "std::"},
        {R"((?m)^\s*import\s+type\s+)", "import"},
        {R"(\bprintln!\s*\()", "println!"},
        {R"(<link\s+rel=\x22stylesheet\x22)", "rel=\"stylesheet\""},
        {R"(\$\{?\w+)", "$"},                     // an optional brace is left out
        {R"(\{%\s*end\w+)", "end"},
        {R"(ab+c)", "ab"},                         // the repeated b ends the run
        {R"(ab*c)", "a"},
        {R"(x{2,3}yz)", "yz"},
        {R"(\(-> )", "(-> "},
        {R"((?i)\bSELECT\s+\w+)", "elect"},       // caseless: s and k are left out, text lower-cased
        {R"((?mi)^\s*(Subject|From)\s*:)", ":"},
        {R"(\bLINQ|\.Select\()", std::nullopt},   // top-level alternation
        {R"((?x) a b)", std::nullopt},
        {R"([12]?>)", ">"},
        {R"(\w+)", std::nullopt},
        {R"((?m)^```)", "```"},
        {R"(café\b)", "café"},
        {R"(ab(?i)cd)", std::nullopt},           // flags later in the pattern: no pre-test
        {R"(^(?i)(FROM|ARG)\s)", std::nullopt},
    };
    for (const auto& [pattern, expected] : cases) {
        auto got = required_literal(pattern);
        EXPECT_EQ(got ? std::optional<std::string>(got->text) : std::nullopt, expected) << pattern;
    }
}

TEST(RequiredLiteral, Choices) {
    using Choices = std::vector<std::vector<std::string>>;
    const std::pair<const char*, Choices> cases[] = {
        {R"(\b(fi|done|esac)\b)", {{"fi", "done", "esac"}}},
        {R"((?m)^\s*(const|let|var)\s+\w+\s*=)", {{"="}, {"const", "let", "var"}}},
        {R"(\bnew\s+Form(?:Group|Control)\b)", {{"new"}, {"Form"}, {"Group", "Control"}}},
        {R"(\.(each|map)+\()", {{"."}, {"("}, {"each", "map"}}},        // repeated at least once
        {R"((pub\s+)?(fn|mod)\s)", {{"fn", "mod"}}},                    // an optional group is no choice
        {R"(x(a|b)?y(c|)z)", {{"x"}, {"y"}, {"z"}}},                       // nor an empty alternative
        {R"((\.Select\(|\.Where\())", {{".Select(", ".Where("}}},         // escaped punctuation is literal
        {R"((?i)\b(Subject|From)\s*:)", {{":"}, {"ubject", "from"}}},    // caseless: lower case, no s or k
        {R"((?i)(ask|sk)x)", {{"x"}}},                                   // an alternative left empty
        {R"(\b(a\w|b)c)", {{"c"}}},                                      // a class inside: no choice
        {R"((?=ab)c)", {}},                                               // lookaround: no pre-test
        {R"(\bLINQ|\.Select\()", {}},                                    // top-level alternation
    };
    for (const auto& [pattern, expected] : cases) {
        Choices got;
        for (const auto& c : required_literal_choices(pattern)) got.push_back(c.any_of);
        EXPECT_EQ(got, expected) << pattern;
    }
    EXPECT_TRUE(required_literal_choices("(?i)(Do|Avoid)")[0].caseless);
}

TEST(RequiredLiteral, IndexOfPairs) {
    const LiteralIndex index("Hello World;");
    EXPECT_TRUE(index.may_contain({"lo W", false}));
    EXPECT_FALSE(index.may_contain({"lo w", false}));
    EXPECT_TRUE(index.may_contain({"lo w", true}));
    EXPECT_TRUE(index.may_contain({";", false}));
    EXPECT_FALSE(index.may_contain({"{", false}));
    EXPECT_FALSE(index.may_contain({"wx", true}));
    EXPECT_FALSE(LiteralIndex("").may_contain({"a", false}));
    // A choice is held by its texts themselves, not only by their pairs.
    EXPECT_TRUE(index.contains({{"xyz", "lo w"}, true}));
    EXPECT_FALSE(index.contains({{"xyz", "lo w"}, false}));
    EXPECT_FALSE(index.contains({{"lol"}, false}));  // "lo" and "ol" occur, "lol" does not
    EXPECT_TRUE(index.contains({{"world;"}, true}));
}

TEST(RequiredLiteral, LinePatternAnswersAsTheRegex) {
    const LinePattern caseless(R"((?i)\bINSERT\s+INTO\b)");
    EXPECT_TRUE(caseless.is_match("insert Into t"));
    EXPECT_FALSE(caseless.is_match("insert t"));
    const LinePattern exact(R"(^\s*\$[\w\-]+\s*:)");
    EXPECT_TRUE(exact.is_match("  $main: 1"));
    EXPECT_FALSE(exact.is_match("main: 1"));
}

// The pre-test may never refuse a text that the pattern matches: check every weighted pattern
// against a set of varied texts.
TEST(RequiredLiteral, NeverHidesAMatch) {
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(__FILE__).parent_path() / "../../../fuzz/seeds/langdetect")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        texts.push_back(ss.str());
    }
    ASSERT_GT(texts.size(), 10u);
    texts.push_back("STD::MOVE x; Select a FROM b; ſelect; \xE2\x84\xAA; SUBJECT: x\nFrom: y");
    std::size_t matched = 0;
    for (const auto& lang : compiled_languages()) {
        for (const auto* list : {&lang.strong, &lang.medium, &lang.negative}) {
            for (const auto& p : *list) {
                for (const auto& t : texts) {
                    if (!p.regex.is_match(t)) continue;
                    ++matched;
                    const LiteralIndex index(t);
                    for (const auto& choice : p.literals) {
                        EXPECT_TRUE(index.contains(choice)) << p.regex.pattern();
                    }
                    if (auto literal = required_literal(p.regex.pattern())) {
                        EXPECT_TRUE(index.may_contain(*literal)) << p.regex.pattern();
                    }
                }
            }
        }
    }
    EXPECT_GT(matched, 150u);  // the texts exercise a good share of the patterns
}

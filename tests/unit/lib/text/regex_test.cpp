#include "text/regex.h"
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using vornalith::text::Regex;
using vornalith::text::RegexOptions;

TEST(Regex, UnicodeClassesAndDollarAtEndOnly) {
    EXPECT_TRUE(Regex::must(R"(^\w+$)").is_match("café"));
    EXPECT_TRUE(Regex::must(R"(^\d$)").is_match("٣"));  // Arabic-Indic digit three
    EXPECT_FALSE(Regex::must("a$").is_match("a\n"));
    EXPECT_TRUE(Regex::must("(?m)a$").is_match("a\nb"));
    EXPECT_FALSE(Regex::must("a$", {}).is_match("a\r\nb"));
}

TEST(Regex, IterationReplaceAndCaptures) {
    auto re = Regex::must(R"((\w)(\d)?)");
    auto caps = re.captures("x");
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->str(1), "x");
    EXPECT_FALSE(caps->get(2).has_value());
    EXPECT_EQ(Regex::must("a*").count("baac"), 4u);  // "", "aa", "", "" : empty matches advance
    EXPECT_EQ(Regex::must(R"((?<k>\w+)=(\w+))").replace_all("a=1 b=2", "${2}:$k$$"), "1:a$ 2:b$");
    EXPECT_EQ(Regex::must(R"(\.)").replace_all("a.b", "$1", true), "a$1b");
}

TEST(Regex, CompileErrorIsReportedAndMatchLimitMeansNoMatch) {
    std::string error;
    EXPECT_FALSE(Regex::compile("(", {}, &error));
    EXPECT_FALSE(error.empty());
    auto evil = Regex::must("^(a+)+$");
    std::string subject(40, 'a');
    subject += "b";
    EXPECT_FALSE(evil.is_match(subject));
}

TEST(Unicode, BoundariesAndCase) {
    std::string s = "ab\xE2\x82\xAC";  // "ab€"
    EXPECT_EQ(vornalith::text::floor_char_boundary(s, 3), 2u);
    EXPECT_EQ(vornalith::text::floor_char_boundary(s, 5), 5u);
    EXPECT_TRUE(vornalith::text::is_valid_utf8(s));
    EXPECT_FALSE(vornalith::text::is_valid_utf8("\xC0\xAF"));
    EXPECT_EQ(vornalith::text::to_lower("ÄBC"), "äbc");
}

// What the engines of search, tables, Markdown and transformations lean on.

TEST(Regex, AHitMatchLimitIsNoMatchForTheWholeSearchAndLeavesTheRegexUsable) {
    auto evil = Regex::must("^(a+)+$", {.multiline = true});
    const std::string subject = std::string(30, 'a') + "b\naaa";
    EXPECT_FALSE(evil.find(subject));
    EXPECT_FALSE(evil.captures(subject));
    EXPECT_EQ(evil.count(subject), 0u);
    EXPECT_TRUE(evil.find_all(subject).empty());
    EXPECT_EQ(evil.replace_all(subject, "X"), subject) << "a search that gave up replaces nothing";
    std::size_t visited = 0;
    evil.for_each(subject, [&](const auto&) { return ++visited, true; });
    EXPECT_EQ(visited, 0u);
    // The limit is per search: the same pattern still answers on a subject it can decide.
    EXPECT_EQ(evil.count("aaa\nb\naa"), 2u);
}

TEST(Regex, SearchingFromAnOffsetSeesTheTextBeforeIt) {
    const auto bar = Regex::must(R"(\bbar)");
    EXPECT_FALSE(bar.is_match("foobar", 3)) << "the boundary looks at the character before the offset";
    EXPECT_TRUE(Regex::must("(?<=o)bar").is_match("foobar", 3));
    EXPECT_FALSE(Regex::must("^b").is_match("ab", 1)) << "^ is the subject's start, not the offset";
    EXPECT_TRUE(Regex::must("(?m)^b").is_match("a\nb", 2));
    auto found = Regex::must("é").find("éaé", 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 3u) << "spans count from the subject's start";
    EXPECT_FALSE(Regex::must("").is_match("ab", 3)) << "an offset past the end finds nothing";
    EXPECT_TRUE(Regex::must("").is_match("ab", 2));

    // An offset inside a character starts at the next one, never in the middle of its bytes.
    const std::string euro_e = "\xE2\x82\xAC\xC3\xA9";  // "€é"
    for (std::size_t start : {1u, 2u}) {
        auto empty = Regex::must("x*").find(euro_e, start);
        EXPECT_TRUE(empty) << start;
        if (!empty) continue;
        EXPECT_EQ(empty->start, 3u) << start;
    }
    std::vector<std::size_t> starts;
    Regex::must("").for_each(euro_e, [&](const auto& c) { return starts.push_back(c.whole().start), true; }, SIZE_MAX, 4);
    EXPECT_EQ(starts, (std::vector<std::size_t>{5}));
}

TEST(Regex, EmptyMatchesInMultiByteTextFallBetweenCharacters) {
    const std::string text = "\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80";  // "€é😀": 3, 2 and 4 bytes
    std::vector<std::size_t> starts;
    for (const auto& span : Regex::must("x*").find_all(text)) {
        EXPECT_EQ(span.size(), 0u);
        starts.push_back(span.start);
    }
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3, 5, 9}));
    EXPECT_EQ(Regex::must("x*").replace_all(text, "|"), "|\xE2\x82\xAC|\xC3\xA9|\xF0\x9F\x98\x80|");
    // é is a word character (Unicode classes): boundaries before and after it, one match at each.
    EXPECT_EQ(Regex::must("(?=\xC3\xA9)|\\b").count(text), 2u);
    EXPECT_EQ(Regex::must(R"(\b)").count("é x"), 4u);
    EXPECT_EQ(Regex::must("x*").count(text, 2), 2u) << "the limit counts empty matches too";
}

TEST(Regex, FindStartingByLimitsTheStartOnly) {
    RegexOptions bounded;
    bounded.bounded_starts = true;
    auto re = Regex::must("ab+c", bounded);
    EXPECT_FALSE(re.find_starting_by("xxabbbc", 0, 1));
    auto m = re.find_starting_by("xxabbbc", 0, 2);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start, 2u);
    EXPECT_EQ(m->end, 7u);  // the match runs past the last start
    EXPECT_TRUE(Regex::must("a(?=b{3}$)", bounded).find_starting_by("xabbb", 0, 1));  // look-ahead sees the end
    EXPECT_FALSE(re.find_starting_by("abc", 2, 1));
    EXPECT_TRUE(re.find("xxabbbc"));  // other searches are not limited
}

namespace {

using Clock = std::chrono::steady_clock;

std::string repeat(std::string_view unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Patterns whose single search grows with the square of the subject, which the match limit does
// not see: a back-reference compared at every step, a look-ahead scanning the rest at every start;
// and one whose steps grow exponentially with a short subject, where the limit would count as no
// match were the search not watched.
struct SlowCase {
    const char* pattern;
    std::string subject;
};

std::vector<SlowCase> slow_cases() {
    return {
        {"(?i)(\\w+)\\1", std::string(200'000, 'z')},
        {"(?=(\\w+))\\1b", repeat("ab", 40'000)},
        {"(?=\\w*!)", std::string(150'000, 'a')},
        {"(a+)+$", std::string(40, 'a') + "b"},
    };
}

}  // namespace

TEST(Regex, WatchedSearchAnswersAsFindDoes) {
    RegexOptions bounded;
    bounded.bounded_starts = true;
    const std::string long_line = std::string(5000, 'x') + " foo123 ";
    const std::string steps = repeat("ab", 1000) + "c";  // short, but more steps than a short run allows
    struct Case {
        const char* pattern;
        std::string subject;
        std::size_t start, last_start;
    };
    const Case cases[] = {
        {"foo\\d+", long_line, 0, SIZE_MAX},
        {"(?i)FOO", long_line, 4000, SIZE_MAX},
        {"foo", long_line, 0, 100},  // no start before the last one
        {"a(?=b{3}$)", "xabbb", 0, 1},
        {"^(a|b)*c$", steps, 0, SIZE_MAX},
        {"\\bé", "x é", 1, SIZE_MAX},
    };
    const vornalith::text::MatchWatch watch(nullptr, Clock::now() + std::chrono::minutes(1));
    for (const auto& c : cases) {
        const auto re = Regex::must(c.pattern, bounded);
        const auto watched = re.find_watched(c.subject, c.start, watch, c.last_start);
        const auto plain = c.last_start == SIZE_MAX ? re.find(c.subject, c.start)
                                                    : re.find_starting_by(c.subject, c.start, c.last_start);
        EXPECT_FALSE(watched.stopped) << c.pattern;
        EXPECT_EQ(watched.span.has_value(), plain.has_value()) << c.pattern;
        if (watched.span.has_value() != plain.has_value()) continue;
        if (plain) EXPECT_EQ(watched.span->start, plain->start) << c.pattern;
        if (plain) EXPECT_EQ(watched.span->end, plain->end) << c.pattern;
    }
}

TEST(Regex, WatchedSearchOfALongSubjectFindsWhatFindFinds) {
    // Long enough to be searched in pieces, with matches that run across a piece's end.
    std::string text;
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " caf\u00E9 bud" + std::string(i % 7, 'x') + " ab\n";
    text += std::string(5000, 'w') + " \u20AC" + std::string(3000, 'b') + "\nlast line end";
    const char* patterns[] = {"bud\\w+", "\\w{3000,}", "(?s)line 39.*line 4", "end$", "(?m)ab$", "(?<=caf\u00E9 )b",
                              "\\bw+\\b", "(\\d)\\1", "b(?=\\s)", "\u20AC", "x*", "(?m)^l", "w \u20ACb+\\n"};
    RegexOptions bounded;
    bounded.bounded_starts = true;
    const vornalith::text::MatchWatch watch(nullptr, Clock::now() + std::chrono::minutes(1));
    for (const char* pattern : patterns) {
        const auto re = Regex::must(pattern, bounded);
        std::vector<std::pair<std::size_t, std::size_t>> watched;
        for (std::size_t pos = 0; pos <= text.size();) {
            const auto m = re.find_watched(text, pos, watch);
            EXPECT_FALSE(m.stopped) << pattern;
            if (m.stopped) break;
            if (!m.span) break;
            watched.emplace_back(m.span->start, m.span->end);
            pos = m.span->end > m.span->start ? m.span->end : m.span->end + 1;
        }
        std::vector<std::pair<std::size_t, std::size_t>> found;
        for (const auto& span : re.find_all(text)) found.emplace_back(span.start, span.end);
        EXPECT_EQ(watched, found) << pattern;
        EXPECT_FALSE(found.empty()) << pattern;
    }
}

TEST(Regex, DeadlineReachesInsideOneSlowSearch) {
    for (const auto& c : slow_cases()) {
        const auto re = Regex::must(c.pattern);
        const auto start = Clock::now();
        const auto found = re.find_watched(c.subject, 0, {nullptr, start + std::chrono::milliseconds(30)});
        const auto took = Clock::now() - start;
        EXPECT_TRUE(found.stopped) << c.pattern;
        // Watched without a deadline, each of these runs for seconds or far longer.
        EXPECT_LT(took, std::chrono::seconds(2)) << c.pattern;
    }
}

// A watched search answers what Python's re answers (the expected spans were computed with it),
// however many steps past the match limit the answer takes; the limit alone decides only
// unwatched searches, where a hit counts as no match.
TEST(Regex, WatchedSearchAgreesWithPythonsRe) {
    struct Case {
        const char* pattern;
        std::string subject;
        std::optional<std::pair<std::size_t, std::size_t>> span;
        bool past_limit = false;  // an unwatched search gives up on it
    };
    using Span = std::pair<std::size_t, std::size_t>;
    const Case cases[] = {
        // Catastrophic: millions of steps before the answer.
        {"(?:(x+x+)+!|x*y)", std::string(22, 'x') + "y", Span{0, 23}, true},
        {"(?:(a|aa)*!|b)", std::string(28, 'a') + "b", Span{28, 29}, true},
        {"(?:(a|a)*c|a*b)", std::string(20, 'a') + "b", Span{0, 21}, true},
        {"^(?:(\\w+\\s?)*!|.*z)$", repeat("word ", 5) + "wordz", Span{0, 30}, true},
        {"(\\d+)*\\.x|\\d{5}$", "12345678901234567890", Span{15, 20}, true},
        {"(?:(.*a){10}c|b)", std::string(22, 'a') + "b", Span{22, 23}, true},
        {"(?:(a|aa)+$)", std::string(27, 'a') + "!", std::nullopt},
        {"(x+x+)+y", std::string(20, 'x'), std::nullopt},
        // Ordinary.
        {"\\d+", "abc 12345 def", Span{4, 9}},
        {"(?i)HELLO", "say hello", Span{4, 9}},
        {"\\bfoo\\b", "food foo", Span{5, 8}},
        {"(\\w+)@(\\w+)\\.com", "mail me at joe@example.com today", Span{11, 26}},
        {"a.*?b", "xxaxxbxxb", Span{2, 6}},
        {"(\\w)\\1", "abcdde", Span{3, 5}},
        {"q(?=u)", "qaqu", Span{2, 3}},
        {"(?<=\\$)\\d+", "cost $42", Span{6, 8}},
        {"^$", "x", std::nullopt},
        {"colou?r", "the color red", Span{4, 9}},
    };
    for (const auto& c : cases) {
        // Each case has its own two minutes: a slow one cannot use up a later one's time.
        const vornalith::text::MatchWatch watch(nullptr, Clock::now() + std::chrono::minutes(2));
        const auto re = Regex::must(c.pattern);
        const auto found = re.find_watched(c.subject, 0, watch);
        EXPECT_FALSE(found.stopped) << c.pattern;
        std::optional<Span> got;
        if (found.span) got = Span{found.span->start, found.span->end};
        EXPECT_EQ(got, c.span) << c.pattern;
        if (c.past_limit) {
            EXPECT_FALSE(re.find(c.subject)) << c.pattern;
        }
    }
}

// The groups of such matches, read under a watch (expected groups from Python's re).
TEST(Regex, WatchedCapturesReadGroupsPastTheLimit) {
    using Groups = std::vector<std::optional<std::string>>;
    struct Case {
        const char* pattern;
        std::string subject;
        std::size_t start;
        std::optional<Groups> groups;  // group 0 first; none: no match
    };
    const std::string xs(22, 'x');
    const Case cases[] = {
        {"(?:(x+x+)+!|(x*)y)", "ab " + xs + "y", 3, Groups{xs + "y", std::nullopt, xs}},
        {"(?:(a|aa)*!|(b))", std::string(28, 'a') + "b", 0, Groups{"b", std::nullopt, "b"}},
        {"(?:(.*a){10}c|(b))", std::string(22, 'a') + "b", 0, Groups{"b", std::nullopt, "b"}},
        {"(x+x+)+y", std::string(20, 'x'), 0, std::nullopt},
        {"(\\w+)@(\\w+)", "mail joe@example", 0, Groups{"joe@example", "joe", "example"}},
    };
    for (const auto& c : cases) {
        const vornalith::text::MatchWatch watch(nullptr, Clock::now() + std::chrono::minutes(2));
        const auto re = Regex::must(c.pattern);
        const auto read = re.captures_watched(c.subject, c.start, watch);
        EXPECT_FALSE(read.stopped) << c.pattern;
        std::optional<Groups> got;
        if (read.captures) {
            got.emplace();
            for (std::size_t i = 0; i < read.captures->size(); ++i) {
                const auto group = read.captures->get(i);
                got->push_back(group ? std::optional<std::string>(*group) : std::nullopt);
            }
        }
        EXPECT_EQ(got, c.groups) << c.pattern;
    }
    // A read the deadline or the stop flag ends answers nothing.
    for (const auto& c : slow_cases()) {
        const auto re = Regex::must(c.pattern);
        const auto start = Clock::now();
        const auto read = re.captures_watched(c.subject, 0, {nullptr, start + std::chrono::milliseconds(30)});
        EXPECT_TRUE(read.stopped) << c.pattern;
        EXPECT_FALSE(read.captures) << c.pattern;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << c.pattern;
        const std::atomic<bool> stop{true};
        EXPECT_TRUE(re.captures_watched(c.subject, 0, {&stop}).stopped) << c.pattern;
    }
}

TEST(Regex, StopFlagSetFromAnotherThreadEndsOneSlowSearch) {
    for (const auto& c : slow_cases()) {
        const auto re = Regex::must(c.pattern);
        std::atomic<bool> stop{false};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stop = true;
        });
        const auto start = Clock::now();
        const auto found = re.find_watched(c.subject, 0, {&stop});
        const auto took = Clock::now() - start;
        stopper.join();
        EXPECT_TRUE(found.stopped) << c.pattern;
        EXPECT_LT(took, std::chrono::seconds(2)) << c.pattern;
    }
}

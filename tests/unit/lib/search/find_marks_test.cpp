#include "search/find_marks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using namespace vornalith::search;

namespace {

using Clock = std::chrono::steady_clock;

// A watch no test reaches the end of.
const vornalith::text::MatchWatch kMinute(nullptr, Clock::now() + std::chrono::minutes(1));

// "banana": the matches of "a".
const std::vector<FindRange> kBanana{{1, 2}, {3, 4}, {5, 6}};

std::vector<std::string> inserts(const vornalith::Result<std::vector<FindEdit>>& edits) {
    EXPECT_TRUE(edits) << edits.error();
    std::vector<std::string> out;
    if (edits) {
        for (const auto& edit : *edits) out.push_back(edit.insert);
    }
    return out;
}

}  // namespace

TEST(FindMarks, RangesWithinAStretch) {
    struct Case {
        std::uint64_t from, to;
        std::size_t limit;
        std::vector<FindRange> expected;
    };
    const Case cases[] = {
        {0, 6, 10, kBanana},
        {2, 3, 10, {{1, 2}, {3, 4}}},  // matches ending or starting on the edges
        {4, 4, 10, {{3, 4}}},
        {6, 9, 10, {{5, 6}}},
        {7, 9, 10, {}},
        {0, 6, 2, {{1, 2}, {3, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ranges_within(kBanana, c.from, c.to, c.limit), c.expected) << c.from << ".." << c.to;
    EXPECT_TRUE(ranges_within({}, 0, 10, 10).empty());
}

TEST(FindMarks, StepsForwardAndBackWrapping) {
    struct Case {
        std::uint64_t from, to;
        bool backward;
        FindRange expected;
    };
    const Case cases[] = {
        {0, 0, false, {1, 2}}, {1, 2, false, {3, 4}}, {2, 2, false, {3, 4}}, {5, 6, false, {1, 2}},
        {6, 6, false, {1, 2}}, {6, 6, true, {5, 6}},  {5, 6, true, {3, 4}},  {3, 4, true, {1, 2}},
        {1, 2, true, {5, 6}},  {0, 0, true, {5, 6}},  {2, 5, false, {5, 6}}, {2, 5, true, {1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(step_match(kBanana, c.from, c.to, c.backward), c.expected)
            << c.from << ".." << c.to << (c.backward ? " back" : " on");
    }
    // One match: stepping from it comes back to it; without matches there is nowhere to go.
    EXPECT_EQ(step_match({{2, 3}}, 2, 3, false), (FindRange{2, 3}));
    EXPECT_EQ(step_match({{2, 3}}, 2, 3, true), (FindRange{2, 3}));
    EXPECT_FALSE(step_match({}, 0, 0, false));
    // Empty matches: the one under a collapsed selection is passed over.
    EXPECT_EQ(step_match({{0, 0}, {2, 2}}, 0, 0, false), (FindRange{2, 2}));
    EXPECT_EQ(step_match({{0, 0}, {2, 2}}, 2, 2, true), (FindRange{0, 0}));
}

TEST(FindMarks, ReplacementTexts) {
    struct Case {
        const char* text;
        const char* search;
        bool use_regex;
        const char* replacement;
        std::vector<FindRange> ranges;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a.b a.b", "a.b", false, "$&-$1", {{0, 3}, {4, 7}}, {"$&-$1", "$&-$1"}},  // literal: as it stands
        {"key=1 id=22", "(\\w+)=(\\d+)", true, "$2:$1", {{0, 5}, {6, 11}}, {"1:key", "22:id"}},
        {"key=1", "(\\w+)=(\\d+)", true, "[$&] $$ $0 $3 $10 $", {{0, 5}}, {"[key=1] $ $0 $3 key0 $"}},
        {"ab", "(a)|(b)", true, "<$2>", {{0, 1}, {1, 2}}, {"<>", "<b>"}},  // a group that took no part
        {"no groups", "o", true, "0", {{1, 2}}, {"0"}},
        // Positions are UTF-16 units: the match after a four-byte character is found at its bytes.
        {"\xF0\x9F\x98\x80 x=1 \xC3\xA9=2", "(\\S)=(\\d)", true, "$2$1", {{3, 6}, {7, 10}}, {"1x", "2\xC3\xA9"}},
        // Look-behind sees the text before the match.
        {"1a 2a", "(?<=2)(a)", true, "<$1>", {{4, 5}}, {"<a>"}},
    };
    for (const auto& c : cases) {
        const FindQuery query{c.search, true, false, c.use_regex};
        EXPECT_EQ(inserts(replacement_edits(c.text, query, c.ranges, c.replacement, kMinute)), c.expected) << c.search;
    }
    const auto edits = replacement_edits("xy", FindQuery{"(y)", true, false, true}, std::vector<FindRange>{{1, 2}}, "$1$1", kMinute);
    ASSERT_TRUE(edits);
    EXPECT_EQ((*edits)[0].range, (FindRange{1, 2}));
    EXPECT_EQ(replacement_edits("x", FindQuery{"(", true, false, true}, std::vector<FindRange>{{0, 1}}, "$1", kMinute).error().rfind("Invalid regex: ", 0), 0u);
}

TEST(FindMarks, AReplacementOfTheWholeMatchDoesNotMatchAgain) {
    // Every start of the run backtracks until the engine's step limit: $& and $$ need no groups, so
    // the match is not read again at all.
    const std::string text = std::string(50000, 'a') + "cb";
    const FindQuery query{"(a|aa)*b", true, false, true};
    const auto started = Clock::now();
    EXPECT_EQ(inserts(replacement_edits(text, query, std::vector<FindRange>{{0, 1}}, "[$&$$]", kMinute)),
              std::vector<std::string>{"[a$]"});
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

TEST(FindMarks, GroupsOfASlowMatchAreReadUnderTheWatch) {
    // Millions of steps (past the engine's limit) before the second branch matches: its groups are read.
    const std::string text = "ab " + std::string(22, 'x') + "y";
    const FindQuery query{"(?:(x+x+)+!|(x*)y)", true, false, true};
    const std::vector<FindRange> match{{3, 26}};
    EXPECT_EQ(inserts(replacement_edits(text, query, match, "[$2]<$1>", kMinute)),
              std::vector<std::string>{"[" + std::string(22, 'x') + "]<>"});

    // Ones that would take far longer: the deadline, or the stop flag, ends the reading and makes no edit.
    const std::string longer = std::string(40, 'x') + "y";
    const std::vector<FindRange> whole{{0, 41}};
    const auto started = Clock::now();
    const auto late = replacement_edits(longer, query, whole, "$2", {nullptr, started + std::chrono::milliseconds(50)});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "The replacement could not be made: the pattern took too long to match.");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    const std::atomic<bool> stop{true};
    EXPECT_EQ(replacement_edits(longer, query, whole, "$2", {&stop}).error(), kFindCancelled);

    // A range that is not a match of the query is no edit either.
    EXPECT_EQ(replacement_edits("ab", FindQuery{"(b)", true, false, true}, std::vector<FindRange>{{0, 1}}, "$1", kMinute)
                  .error(),
              "The replacement could not be made: a match was not found again.");
}

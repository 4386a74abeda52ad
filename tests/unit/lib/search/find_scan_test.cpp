/*
 * Feeds scan_editor_find texts from a few bytes to 20 MB and checks the ranges, match count,
 * current match and approximate flag that come back. Most tests build their input with one small
 * helper and unwrap the result with another, while tests of failure and cancellation call the
 * scanner directly to read its error. The first half pins down what counts as a match and in which
 * units positions are given. The second half sets budgets, check intervals and cancel tokens so
 * that a scan has to stop early, even in the middle of one regex match.
 */
#include "search/find_scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace vornalith::search;

namespace {

// The request keeps a view of the text, so the string passed in has to outlive every scan made
// with it. Equal selection ends stand for a bare caret, and the default is a caret at 0.
FindScanRequest request(std::string_view text, std::string_view search, std::uint64_t from = 0,
                        std::uint64_t to = 0) {
    FindScanRequest r;
    r.text = text;
    r.search = search;
    r.selection_from = from;
    r.selection_to = to;
    return r;
}

// A failed scan is recorded as a test failure and replaced by an empty result, so the calling test
// carries on without dereferencing an error.
FindScanResult scan(const FindScanRequest& r, const FindScanLimits& limits = {}) {
    auto out = scan_editor_find(r, SearchCancelToken{}, limits);
    EXPECT_TRUE(out) << out.error();
    return out ? *out : FindScanResult{};
}

}  // namespace

TEST(FindScan, CurrentMatchInBanana) {
    struct Case {
        std::uint64_t from, to, current;
    };
    // The matches start at 1, 3 and 5. A selection equal to a match picks that match, so 3..4
    // gives 2. A caret picks the next match starting at or after it: 2 gives the second, and 6,
    // past the last start, wraps round to the first. Selecting the whole word, 0..6, gives 3.
    const Case cases[] = {{0, 0, 1}, {1, 2, 1}, {3, 4, 2}, {2, 2, 2}, {5, 5, 3}, {6, 6, 1}, {1, 1, 1}, {0, 6, 3}};
    for (const auto& c : cases) {
        const auto r = scan(request("banana", "a", c.from, c.to));
        EXPECT_EQ(r.cache.match_count, 3u);
        EXPECT_EQ(r.cache.ranges, (std::vector<FindRange>{{1, 2}, {3, 4}, {5, 6}}));
        EXPECT_EQ(r.current_match, c.current) << c.from << ".." << c.to;
        // The number worked out from the cached ranges alone has to agree with the one the scan
        // itself returned.
        EXPECT_EQ(cached_current_match(r.cache, c.from, c.to), c.current);
    }
}

TEST(FindScan, ModesAndCounts) {
    struct Case {
        const char* text;
        const char* search;
        bool case_sensitive, whole_word, use_regex;
        std::uint64_t count;
    };
    // The dot is plain text in the first row and matches any character in the second, which adds
    // "axb". An underscore counts as a word character, so of the three in "x_cat cat_ (cat)" only
    // the one in parentheses is a whole word. "x*" matches emptily at offsets 0, 1, 2 and 3 of
    // "abc", hence 4.
    const Case cases[] = {
        {"a.b axb", "a.b", false, false, false, 1},
        {"a.b axb", "a.b", false, false, true, 2},
        {"concatenate cat", "cat", false, true, false, 1},
        {"Cat CAT cat", "cat", false, false, false, 3},
        {"Cat CAT cat", "cat", true, false, false, 1},
        {"aaaa", "aa", false, false, false, 2},  // non-overlapping
        {"\u212A kelvin K", "k", false, false, false, 3},  // the Kelvin sign folds to k
        {"\u00C9T\u00C9 \u00E9t\u00E9", "\u00E9t\u00E9", false, false, false, 2},
        {"caf\u00E9s caf\u00E9", "caf\u00E9", false, true, false, 1},
        {"x_cat cat_ (cat)", "cat", false, true, false, 1},
        {"-a- a-", "-a-", false, true, false, 0},  // "\b" before "-" needs a word character
        {"x-a-y", "-a-", false, true, false, 1},
        {"abc", "x*", false, false, true, 4},  // empty matches count
        {"line1\nline2", "^line\\d$", false, false, true, 0},  // "$" only at the very end
        {"line1\nline2", "(?m)^line\\d$", false, false, true, 2},
    };
    for (const auto& c : cases) {
        auto r = request(c.text, c.search);
        r.case_sensitive = c.case_sensitive;
        r.whole_word = c.whole_word;
        r.use_regex = c.use_regex;
        EXPECT_EQ(scan(r).cache.match_count, c.count) << c.text << " / " << c.search;
    }
}

TEST(FindScan, PositionsAreUtf16Units) {
    // "é" is one unit, the emoji two.
    const std::string text = "\u00E9\U0001F600 x \U0001F600x";
    // Counted in units, é is 0, the emoji 1 to 2, the space 3 and the first x 4. In UTF-8 bytes
    // that x would sit at 7, so a byte offset leaking through would show. The caret at 6 is past
    // the first x and selects the second.
    const auto r = scan(request(text, "x", 6, 6));
    EXPECT_EQ(r.cache.ranges, (std::vector<FindRange>{{4, 5}, {8, 9}}));
    EXPECT_EQ(r.current_match, 2u);
    auto re = request(text, "\U0001F600", 0, 0);
    re.use_regex = true;
    EXPECT_EQ(scan(re).cache.ranges, (std::vector<FindRange>{{1, 3}, {6, 8}}));
    // The literal and the regex paths agree on a long mixed text.
    std::string mixed;
    // Each of the 5000 pieces holds exactly one "ab" in upper or lower case. The mix of one-, two-
    // and four-byte characters makes byte and unit offsets drift further apart as the text goes
    // on.
    for (int i = 0; i < 5000; ++i) mixed += i % 3 ? "ab\u00E9 " : "\U0001F600AB ";
    auto lit = request(mixed, "ab");
    auto rx = request(mixed, "ab");
    rx.use_regex = true;
    EXPECT_EQ(scan(lit).cache.ranges, scan(rx).cache.ranges);
    EXPECT_EQ(scan(lit).cache.match_count, 5000u);
}

TEST(FindScan, RangeCapAndBudget) {
    // Counting goes on after the list of ranges is full, so the count is exact and the result is
    // not approximate. The current match is still 0, meaning unknown, even though the match at the
    // caret, offset 5, is among the stored ranges.
    const std::string text(2'500'000, 'a');
    auto r = scan(request(text, "a", 5, 5));
    EXPECT_EQ(r.cache.match_count, 2'500'000u);
    EXPECT_EQ(r.cache.ranges.size(), 1'000'000u);
    EXPECT_EQ(r.current_match, 0u);
    EXPECT_FALSE(r.cache.approximate);

    // A negative budget is already used up when the scan starts, so where it stops depends on how
    // often the clock is checked and not on the speed of the machine.
    r = scan(request(text, "a"), {.budget = std::chrono::milliseconds(-1)});
    EXPECT_TRUE(r.cache.approximate);
    EXPECT_EQ(r.cache.match_count, 10'000u);  // stops at the first check, counting its match
    EXPECT_EQ(r.current_match, 0u);
    EXPECT_EQ(cached_current_match(r.cache, 0, 0), 0u);

    // Few matches in a long text: the byte checks still stop it, literal or regex.
    const std::string sparse = std::string(20'000'000, 'b') + "a";
    for (bool use_regex : {false, true}) {
        auto req = request(sparse, "a");
        req.use_regex = use_regex;
        // The only match lies after 20,000,000 other bytes, so a check made only once per so many
        // matches would never come up before the end. A count of 0 shows that the scan stopped
        // before reaching it.
        r = scan(req, {.budget = std::chrono::milliseconds(-1)});
        EXPECT_TRUE(r.cache.approximate) << use_regex;
        EXPECT_EQ(r.cache.match_count, 0u);
    }
}

TEST(FindScan, RegexWindowsLoseNoMatch) {
    // Searches that may only start within a few bytes still see the rest of the text.
    const std::string text = "aaaa xbbbbbbbbbbbby b\u00E9\u00E9\u00E9 line one\nbb two a\nab end a";
    // Several patterns depend on text outside the place where a match starts: lookbehind, word
    // boundaries and line anchors look back or ahead, and "x[^y]*y" runs on well past three bytes.
    // A search that treated a window edge as the start or end of the text would gain or lose
    // matches here.
    const char* patterns[] = {"x[^y]*y", "\\bb+\\b", "a$", "(?m)a$", "(?m)^b", "(?<=a)b", "b(?=\\s)", "\u00E9+",
                              "(?s)line.*end", "x*"};
    for (const char* pattern : patterns) {
        auto r = request(text, pattern);
        r.use_regex = true;
        // The scan with default limits serves as the reference, so no offsets need to be written
        // out.
        EXPECT_EQ(scan(r, {.check_every_bytes = 3}).cache.ranges, scan(r).cache.ranges) << pattern;
    }
}

TEST(FindScan, Failures) {
    EXPECT_EQ(scan_editor_find(request("abc", ""), SearchCancelToken{}).error(), "Empty search string");
    auto bad = request("abc", "(");
    bad.use_regex = true;
    // Only the prefix is compared, because the rest of the message depends on the pattern. A
    // result of 0 from rfind with position 0 means "starts with".
    EXPECT_EQ(scan_editor_find(bad, SearchCancelToken{}).error().rfind("Invalid regex: ", 0), 0u);
    // The token is cancelled before the call, so even a three-byte text has to look at it once.
    SearchCancelToken token;
    token.cancel();
    EXPECT_EQ(scan_editor_find(request("abc", "a"), token).error(), "Cancelled");
}

// A match millions of steps past the engine's limit is found within the budget; one the budget
// cannot reach makes the scan approximate rather than "no match".
TEST(FindScan, CatastrophicPatternIsSearchedToTheBudget) {
    struct Case {
        const char* search;
        std::string text;
        std::uint64_t from, to;
    };
    // In both patterns the first alternative needs a "!" that the text lacks, and it tries an
    // exponential number of ways to split the run before giving up. Only then can the second
    // alternative match, at 0..23 in the first text and at 28..29 in the second.
    const Case found[] = {
        {"(?:(x+x+)+!|x*y)", std::string(22, 'x') + "y", 0, 23},
        {"(?:(a|aa)*!|b)", std::string(28, 'a') + "b", 28, 29},
    };
    for (const auto& c : found) {
        auto r = request(c.text, c.search);
        r.use_regex = true;
        // Two minutes is far more than the search needs, so the budget cannot be what ends it.
        const auto out = scan(r, {.budget = std::chrono::minutes(2)});
        EXPECT_FALSE(out.cache.approximate) << c.search;
        EXPECT_EQ(out.cache.match_count, 1u) << c.search;
        EXPECT_EQ(out.cache.ranges, (std::vector<FindRange>{{c.from, c.to}})) << c.search;
    }
    const std::string text = std::string(30'000, 'a') + "!";  // the request holds a view of it
    // The closing "!" keeps "$" from matching after the run of a's, and the text holds no b, so
    // neither alternative can succeed. The number of splits to try over 30,000 letters cannot be
    // worked through in 50 ms.
    auto r = request(text, "(a|aa)+$|(a+)+b\\1");
    r.use_regex = true;
    const auto start = std::chrono::steady_clock::now();
    const auto out = scan(r, {.budget = std::chrono::milliseconds(50)});
    // The bound is a hundred times the budget, which leaves room for slow machines but still
    // catches a scan that ignores the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(out.cache.approximate);
    EXPECT_EQ(out.cache.match_count, 0u);
}

namespace {

std::string repeat(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// One match attempt each that grows with the square of the text: unwatched, seconds apiece.
struct SlowScan {
    const char* search;
    std::string text;
};

std::vector<SlowScan> slow_scans() {
    // In the first text the greedy group starts with all 200,000 letters and gives them back one
    // by one until 100,000 are left and the backreference fits. In the second the lookahead
    // captures the whole remaining text, so no b can follow it, and the same work is repeated from
    // the next start.
    return {{"(\\w+)\\1", std::string(200'000, 'z')}, {"(?=(\\w+))\\1b", repeat("ab", 30'000)}};
}

}  // namespace

TEST(FindScan, BudgetReachesInsideOneSlowMatch) {
    using Clock = std::chrono::steady_clock;
    for (const auto& c : slow_scans()) {
        auto req = request(c.text, c.search);
        req.use_regex = true;
        const auto start = Clock::now();
        const auto r = scan(req, {.budget = std::chrono::milliseconds(30)});
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << c.search;
        EXPECT_TRUE(r.cache.approximate) << c.search;
        EXPECT_EQ(r.current_match, 0u) << c.search;
    }
}

TEST(FindScan, CancelReachesInsideOneSlowMatch) {
    for (const auto& c : slow_scans()) {
        auto req = request(c.text, c.search);
        req.use_regex = true;
        SearchCancelToken token;
        // The token is shared by reference with this thread, so the thread has to be joined before
        // the loop body ends and the token is destroyed.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            token.cancel();
        });
        const auto start = std::chrono::steady_clock::now();
        // With a minute to spend, only the cancellation can end the scan inside the two seconds
        // allowed below.
        const auto out = scan_editor_find(req, token, {.budget = std::chrono::minutes(1)});
        const auto took = std::chrono::steady_clock::now() - start;
        // The join comes after the time is taken, so it does not count towards it, and before the
        // checks, since destroying a thread that is still joinable ends the process.
        canceller.join();
        EXPECT_EQ(out.error(), "Cancelled") << c.search;
        EXPECT_LT(took, std::chrono::seconds(2)) << c.search;
    }
}

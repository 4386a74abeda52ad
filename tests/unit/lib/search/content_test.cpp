/*
 * Runs the content search over small files written to a temporary directory and checks its counts,
 * kept lines, skipped files and errors. Most tests go through the search() helper, which builds a
 * query, expects success and returns hits keyed by path. Tests that need a failure, a time budget
 * or a live cancel token call search_file_contents directly. A file without a match has no entry
 * in the result, so the tests ask for presence before they read a count. The slow-pattern tests
 * also measure elapsed time, with limits far above the expected duration.
 */
#include "search/content.h"
#include "search/query.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "temp_dir.h"

using namespace vornalith::search;
using vornalith::Failure;
using vornalith::Result;
using search_test::TempDir;

namespace {

// Uses the path itself as the key, so the tests can look hits up by the name they wrote.
Result<std::string> identity_key(const std::string& p) { return p; }

// For searches that must succeed. On an error it records a failure and returns an empty map, so
// the caller's own checks go on without reading a missing value.
ContentHitMap search(const std::vector<std::string>& paths, const char* query, QueryFlags flags = {}) {
    auto out = search_file_contents(paths, build_search_query(query, flags), SearchCancelToken{}, identity_key);
    EXPECT_TRUE(out) << out.error();
    return out ? *out : ContentHitMap{};
}

}  // namespace

TEST(SearchContent, OccurrenceCounting) {
    struct Case {
        const char* line;
        const char* query;
        QueryFlags flags;
        std::uint64_t count;
    };
    // "aa" is counted once in "aaa" because matches do not overlap. The last row folds case
    // outside ASCII, in both directions.
    const Case cases[] = {
        {"aaa", "aa", {}, 1},
        {"cat catalog", "cat", {}, 2},
        {"cat catalog", "cat", {.whole_word = true}, 2},  // counts inside words too once the line matches
        {"catalog", "cat", {.whole_word = true}, 0},
        {"x1 x2 x3", "x\\d", {.use_regex = true}, 1},  // one per line in regex mode
        {"CAT Cat", "cat", {}, 2},
        {"CAT Cat", "cat", {.case_sensitive = true}, 0},
        {"\u00C9t\u00E9 \u00E9T\u00C9", "\u00E9t\u00E9", {}, 2},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto f = dir.write("a.txt", std::string(c.line) + "\n");
        auto hits = search({f}, c.query, c.flags);
        // Asks count() first because operator[] would insert an empty entry for a file without
        // hits.
        const std::uint64_t got = hits.count(f) ? hits[f].match_count : 0;
        EXPECT_EQ(got, c.count) << c.line << " / " << c.query;
    }
}

// Shows that the cap of 50 kept lines does not limit the count: of 80 matching lines the first 50
// are kept and match_count is still 80.
TEST(SearchContent, KeptLinesTrimmingAndCuts) {
    TempDir dir;
    std::string many;
    for (int i = 0; i < 80; ++i) many += "hit " + std::to_string(i) + "\n";
    const auto f = dir.write("many.txt", many);
    auto hits = search({f}, "hit");
    ASSERT_EQ(hits[f].matched_lines.size(), 50u);
    EXPECT_EQ(hits[f].match_count, 80u);
    EXPECT_EQ(hits[f].matched_lines.back().line_number, 50u);

    // Three lines, one for each term of the query below: trailing blanks and a CR, 600 bytes of
    // one letter, and a two-byte character lying across the 500-byte limit.
    const auto g = dir.write("lines.txt", "  two   \r\n" + std::string(600, 'a') + "\n" + std::string(499, 'b') +
                                              "\u00E9tail\n");
    hits = search({g}, "two a b");
    auto& lines = hits[g].matched_lines;
    ASSERT_EQ(lines.size(), 3u);
    // Only the end is trimmed; the indentation stays.
    EXPECT_EQ(lines[0].text, "  two");
    EXPECT_EQ(lines[1].text, std::string(500, 'a') + "\u2026");
    // Bytes 500 and 501 are the accented letter. Cutting at 500 would leave half of it, so the cut
    // moves back to 499.
    EXPECT_EQ(lines[2].text, std::string(499, 'b') + "\u2026");  // cut before the two-byte character
}

// Repeats multiply while kept lines do not. Alpha occurs once, is given twice in the query and the
// file is listed twice: 1 x 2 x 2 = 4. Beta occurs twice and is given once: 2 x 2 = 4. Together
// they make the match_count of 8, over just two lines.
TEST(SearchContent, TermsMergeLinesOnceAndDuplicatePathsAddUp) {
    TempDir dir;
    const auto f = dir.write("a.txt", "alpha beta\nbeta\n");
    auto hits = search({f, f}, "alpha beta alpha");
    const auto& h = hits[f];
    EXPECT_EQ(h.matched_lines.size(), 2u);
    EXPECT_EQ(h.term_frequencies.at("alpha"), 4u);  // two listings, repeated term
    EXPECT_EQ(h.term_frequencies.at("beta"), 4u);
    // One file holds alpha, but it is counted for each listing and each repeat of the term.
    EXPECT_EQ(h.document_frequencies.at("alpha"), 4u);
    EXPECT_EQ(h.match_count, 8u);

    const auto g = dir.write("b.txt", "only gamma\n");
    const auto k = dir.write("c.txt", "gamma and delta\n");
    hits = search({g, k}, "gamma delta");
    // Document frequencies describe the whole pass and are copied to each hit; term frequencies
    // belong to the one file.
    EXPECT_EQ(hits[g].document_frequencies.at("delta"), 1u);  // carries terms it does not hold
    EXPECT_EQ(hits[g].document_frequencies.at("gamma"), 2u);
    EXPECT_FALSE(hits[g].term_frequencies.count("delta"));
}

TEST(SearchContent, FilesAboveTenMebibytesAndNonRegularFilesAreSkipped) {
    TempDir dir;
    // The needle replaces six bytes and is not added, so the file stays exactly at the limit,
    // which is still searched. One more byte puts the next file over it.
    std::string big(kMaxSearchedFileBytes, 'x');
    big.replace(0, 6, "needle");
    const auto exact = dir.write("exact.txt", big);
    const auto over = dir.write("over.txt", big + "x");
    const auto fifo = (dir.path() / "fifo").string();
    // Opening a FIFO for reading blocks until a writer comes, so a search that did not check the
    // file type would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Its target is searched under its own name, which shows that the link is skipped for being a
    // link.
    const auto link = (dir.path() / "link.txt").string();
    std::filesystem::create_symlink(exact, link);
    const auto zero = (dir.path() / "zero").string();
    std::filesystem::create_symlink("/dev/zero", zero);
    // The missing path is passed over like the others: search() expects success, so one unreadable
    // entry must not fail the pass.
    auto hits = search({exact, over, fifo, link, zero, "/proc/self/status", dir.str() + "/missing"}, "needle");
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits.count(exact));
}

TEST(SearchContent, ByteOrderMarksAndInvalidUtf8) {
    TempDir dir;
    const std::u16string text = u"first\nZ\u00FCrich \U0001F600 caf\u00E9\n";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    // Writes UTF-16 unit by unit, so the emoji goes out as its two surrogates, each in the byte
    // order of its file.
    for (char16_t c : text) {
        le += static_cast<char>(c & 0xFF);
        le += static_cast<char>(c >> 8);
        be += static_cast<char>(c >> 8);
        be += static_cast<char>(c & 0xFF);
    }
    const auto a = dir.write("le.txt", le);
    const auto b = dir.write("be.txt", be);
    // The kept text expected below starts at the z, without the byte order mark.
    const auto c = dir.write("bom8.txt", "\xEF\xBB\xBFz\u00FCrich first\n");
    // 0xFF never occurs in UTF-8. The broken word becomes a replacement character in the kept
    // line, and the intact word after it still matches.
    const auto d = dir.write("bad.txt", "z\xFFrich z\u00FCrich\n");
    auto hits = search({a, b, c, d}, "z\u00FCrich");
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[a].matched_lines.at(0).text, "Z\u00FCrich \U0001F600 caf\u00E9");
    EXPECT_EQ(hits[a].matched_lines.at(0).line_number, 2u);
    EXPECT_EQ(hits[b].matched_lines.at(0).text, hits[a].matched_lines.at(0).text);
    EXPECT_EQ(hits[c].matched_lines.at(0).text, "z\u00FCrich first");
    EXPECT_EQ(hits[d].matched_lines.at(0).text, "z\uFFFDrich z\u00FCrich");
}

TEST(SearchContent, MatchersFailBeforeAnyFileAndCancellationStopsThePass) {
    // The path list is empty, so the error can only come from building the matcher.
    auto bad = search_file_contents({}, build_search_query("(", {.use_regex = true}), SearchCancelToken{},
                                    identity_key);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().rfind("Invalid regex pattern: ", 0), 0u) << bad.error();

    TempDir dir;
    const auto f = dir.write("a.txt", "x\n");
    SearchCancelToken token;
    token.cancel();
    auto cancelled = search_file_contents({f}, build_search_query("x", {}), token, identity_key);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), "Search cancelled.");

    // An error from the key function ends the pass and is handed on unchanged.
    auto key_error = search_file_contents({f}, build_search_query("x", {}), SearchCancelToken{},
                                          [](const std::string&) { return Failure{"bad key"}; });
    EXPECT_EQ(key_error.error(), "bad key");
}

// A line millions of steps past the engine's limit is searched to the budget, and its match found
// within it (a file the budget cannot get through is given up: see below).
TEST(SearchContent, CatastrophicPatternIsSearchedToTheBudget) {
    TempDir dir;
    const auto f = dir.write("a.txt", "first\n" + std::string(22, 'x') + "y\nshort aab\n");
    // On the second line the first branch tries the many ways to split 22 x's before it fails for
    // want of a "!", and then x*y matches. The third line matches through (a+)+b.
    const auto query = build_search_query("(?:(x+x+)+!|x*y)|(a+)+b", {.use_regex = true});
    auto out = search_file_contents({f}, query, SearchCancelToken{}, identity_key,
                                    {.regex_budget = std::chrono::minutes(2)});
    ASSERT_TRUE(out) << out.error();
    ASSERT_TRUE(out->count(f));
    const auto& lines = out->at(f).matched_lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line_number, 2u);
    EXPECT_EQ(lines[1].line_number, 3u);
    // Quadratic rather than exponential, and without a match.
    const auto g = dir.write("g.txt", std::string(5000, 'a') + "\nshort aab\n");
    // Neither line can match: in the first no b follows the run, and in the second the look-ahead
    // wants the a's to reach the end of the line.
    EXPECT_FALSE(search({g}, "(?=(a+)+$)\\1b", {.use_regex = true}).count(g));
}

TEST(SearchContent, FileASlowPatternCannotGetThroughIsGivenUpAndTheNextSearched) {
    TempDir dir;
    // The square of the line for this pattern: seconds unwatched.
    const auto slow = dir.write("slow.txt", std::string(200'000, 'z') + "\n");
    const auto quick = dir.write("quick.txt", "a zz b\n");
    const auto query = build_search_query("(\\w+)\\1", {.use_regex = true});
    const auto start = std::chrono::steady_clock::now();
    auto out = search_file_contents({slow, quick}, query, SearchCancelToken{}, identity_key,
                                    {.regex_budget = std::chrono::milliseconds(30)});
    // The budget is 30 ms; the two seconds leave room for a loaded machine while still failing if
    // the match runs on unwatched.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(out) << out.error();
    // Running out of budget is not an error: the file just has no entry, and the pass goes on to
    // the next.
    EXPECT_FALSE(out->count(slow));
    ASSERT_TRUE(out->count(quick));
    EXPECT_EQ(out->at(quick).match_count, 1u);
}

// There is one file with one line, so a check between files or lines would come too late; the
// token has to be seen within the match itself.
TEST(SearchContent, CancelReachesInsideOneSlowMatch) {
    TempDir dir;
    const auto slow = dir.write("slow.txt", std::string(200'000, 'z'));
    SearchCancelToken token;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        token.cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    auto out = search_file_contents({slow}, build_search_query("(\\w+)\\1", {.use_regex = true}), token, identity_key,
                                    {.regex_budget = std::chrono::minutes(1)});
    const auto took = std::chrono::steady_clock::now() - start;
    // Must come before the thread object is destroyed, which would otherwise terminate the
    // program. The time is taken before it, so waiting here is not measured.
    canceller.join();
    EXPECT_EQ(out.error(), "Search cancelled.");
    EXPECT_LT(took, std::chrono::seconds(2));
}

/*
 * Checks the ranking side of the search from the bottom up: word and byte searching, glob
 * compiling and matching, name and content scores, result order, highlighted fragments and the
 * JSON form of a row. A candidate is scored against a query and corpus statistics, becomes a
 * result row or is dropped, and the rows are then put in order. Expected scores are written as
 * sums or formulas where that shows which parts they are made of. Many cases mix upper case,
 * multi-byte characters and broken patterns, since offsets and error handling are most likely to
 * go wrong there.
 */
#include "glob.h"
#include "search/query.h"
#include "scoring.h"
#include "words.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vornalith::search;

namespace {

// The name is cut from the path before the path is moved away, so these two steps cannot be
// swapped. Without a slash, find_last_of gives npos, and adding 1 wraps to 0, which makes the
// whole path the name.
SearchCandidate candidate(std::string path) {
    SearchCandidate c;
    c.file_name = path.substr(path.find_last_of('/') + 1);
    c.path = std::move(path);
    c.source = "jottas";
    return c;
}

std::vector<MatchFragment> F(std::initializer_list<std::pair<const char*, bool>> pieces) {
    std::vector<MatchFragment> out;
    for (auto [t, m] : pieces) out.push_back({t, m});
    return out;
}

}  // namespace

TEST(SearchScoring, NameScores) {
    struct Case {
        const char* query;
        QueryFlags flags;
        const char* path;
        float score;
    };
    // A name equal to the query (29.4) beats one equal only up to its extension (21.4), and a
    // match further inside scores less. For a folder-only match the bonus shrinks with its
    // position: at byte 7 it is 0.25 / (7 + 1). A glob or regex earns 4 for the name and 2 more if
    // the full path matches too, so "*.md" gets 6 while "a.{md,txt}" gets 4. A pattern that does
    // not compile scores 0 and raises no error.
    const Case cases[] = {
        {"plan", {}, "/n/Plan.md", 21.4f},
        {"plan", {}, "/n/my-plan.md", 8.275f},
        {"plan", {}, "/n/plan", 29.4f},
        {"plan", {.whole_word = true}, "/n/plans.md", 0.0f},
        {"plan", {.whole_word = true}, "/n/plan-list.md", 14.4f},
        {"plan", {}, "/notes/plan/x.md", 1.4f + 0.25f / 8.0f},  // only in the folder, at byte 7
        {"plan x", {}, "/notes/plan/x.md", 2.4f + 0.5f + 1.4f + 0.25f / 8.0f},
        {"PLAN", {.case_sensitive = true}, "/n/plan.md", 0.0f},
        {"*.md", {}, "/notes/a.md", 6.0f},
        {"*.MD", {.case_sensitive = true}, "/notes/a.md", 0.0f},
        {"a.{md,txt}", {}, "/notes/a.txt", 4.0f},
        {"*[a", {}, "/notes/a.md", 0.0f},  // does not compile
        {"pl.n", {.use_regex = true}, "/n/plan.md", 6.0f},
        {"^plan$", {.use_regex = true}, "/n/plan", 4.0f},  // the path does not match
        {"lan", {.whole_word = true, .use_regex = true}, "/n/plan.md", 0.0f},
        {"(", {.use_regex = true}, "/n/(.md", 0.0f},
    };
    for (const auto& c : cases) {
        const auto q = build_search_query(c.query, c.flags);
        EXPECT_FLOAT_EQ(Scorer(q).name_score(candidate(c.path)), c.score) << c.query << " " << c.path;
    }
}

TEST(SearchScoring, ContentScoreDecaysAndDropRule) {
    const auto q = build_search_query("alpha beta", {});
    SearchCandidate c = candidate("/n/x.txt");
    c.document_length = 100;
    c.term_frequencies = {{"alpha", 3}};
    c.document_frequencies = {{"alpha", 2}, {"beta", 5}};
    const CorpusStats corpus{q, 10, 200.0f};
    // The document is half the average length, so k is 1.2 * (0.25 + 0.375) = 0.75. Three
    // occurrences then give 3 * 2.2 / 3.75 = 1.76, and idf is ln(8.5 / 2.5 + 1), about 1.48, for a
    // score near 2.61. "beta" does not occur in the document and adds nothing.
    const float k = 1.2f * (0.25f + 0.75f * 100.0f / 200.0f);
    const float idf = std::log((10.0f - 2.0f + 0.5f) / (2.0f + 0.5f) + 1.0f);
    EXPECT_FLOAT_EQ(content_score(c, corpus), idf * (3.0f * 2.2f) / (3.0f + k));
    // An empty corpus gives 0 and not a logarithm or quotient of meaningless counts.
    EXPECT_EQ(content_score(c, CorpusStats{q, 0, 1.0f}), 0.0f);

    const std::int64_t now = 1'700'000'000'000;
    // A file changed on disk seven days ago has a freshness of 0.5, which adds 0.15 * 0.5 = 0.075
    // to the final score. The full usage score adds 0.1.
    c.file_modified_disk_at = now - 7 * 86'400'000LL;
    c.file_modified_app_at = now + 5000;  // in the future: age 0
    auto row = score_search_candidate(c, corpus, now);
    ASSERT_TRUE(row);
    EXPECT_FLOAT_EQ(row->freshness_score, 0.5f);
    EXPECT_FLOAT_EQ(row->usage_score, 1.0f);
    EXPECT_FLOAT_EQ(row->final_score, row->content_score + 0.15f * 0.5f + 0.1f);

    // Freshness and usage are still high at this point, but they cannot keep a candidate that
    // matches nothing.
    c.term_frequencies.clear();
    EXPECT_FALSE(score_search_candidate(c, corpus, now));  // no name and no content score
    c.term_frequencies = {{"beta", 1}};
    EXPECT_TRUE(score_search_candidate(c, corpus, now));
}

TEST(SearchScoring, OrderTiesByLowerCasedNameThenPath) {
    auto row = [](const char* name, const char* path, float score) {
        SearchResultRow r;
        r.file_name = name;
        r.path = path;
        r.final_score = score;
        return r;
    };
    // Four rows share a score, so their names decide, and "B.md" has to come last because it is
    // compared as "b.md". Comparing raw bytes would put it first, since capitals sort before small
    // letters. The two "a.md" rows are told apart by path.
    std::vector<SearchResultRow> rows = {row("B.md", "/b", 1), row("a.md", "/z", 1), row("a.md", "/A", 1),
                                         row("ab.md", "/c", 1), row("z.md", "/y", 2)};
    std::vector<std::string> got;
    // The order comes back as indexes into the rows, which themselves stay where they are.
    for (auto i : search_result_order(rows)) got.push_back(rows[i].file_name + rows[i].path);
    EXPECT_EQ(got.front(), "z.md/y");
    EXPECT_LT(std::find(got.begin(), got.end(), "a.md/A"), std::find(got.begin(), got.end(), "a.md/z"));
    EXPECT_LT(std::find(got.begin(), got.end(), "a.md/z"), std::find(got.begin(), got.end(), "ab.md/c"));
    EXPECT_LT(std::find(got.begin(), got.end(), "ab.md/c"), std::find(got.begin(), got.end(), "B.md/b"));
    // A score that is not a number compares equal, so the names decide.
    EXPECT_EQ(compare_search_results(row("b.md", "/b", NAN), row("a.md", "/a", 9)), std::weak_ordering::greater);
    EXPECT_EQ(compare_search_results(row("a.md", "/a", NAN), row("b.md", "/b", 9)), std::weak_ordering::less);
}

TEST(SearchScoring, Fragments) {
    struct Case {
        const char* text;
        const char* query;
        QueryFlags flags;
        std::vector<MatchFragment> fragments;
    };
    // In every case the pieces joined together give back the text unchanged. For a glob only its
    // literal parts are marked: "notes-{a,b}*.md" marks "notes-a" and ".md" in "notes-a1.md" but
    // not the 1 covered by the star. Adjacent hits stay separate pieces, as "PlanPlan" shows.
    // Capital sharp s takes three bytes and its lower-case form two, so hits found in lower-cased
    // text have to be mapped back to offsets in the original.
    const Case cases[] = {
        {"report-2024.md", "report 2024", {}, F({{"report", true}, {"-", false}, {"2024", true}, {".md", false}})},
        {"notes-a1.md", "notes-{a,b}*.md", {}, F({{"notes-a", true}, {"1", false}, {".md", true}})},
        {"Notes-B.MD", "notes-{a,b}*.md", {}, F({{"Notes-B", true}, {".MD", true}})},
        {"plans plan", "plan", {.whole_word = true}, F({{"plans ", false}, {"plan", true}})},
        {"PlanPlan", "plan", {}, F({{"Plan", true}, {"Plan", true}})},
        {"abcd", "ab abc", {}, F({{"abc", true}, {"d", false}})},  // longest at one position
        {"\u1E9EAB", "ab", {}, F({{"\u1E9E", false}, {"AB", true}})},  // lower-case form is shorter
        {"x", "", {}, F({{"x", false}})},
        {"", "a", {}, F({{"", false}})},
        {"a1b22", "\\d+", {.use_regex = true}, F({{"a", false}, {"1", true}, {"b", false}, {"22", true}})},
        {"abc", "x*", {.use_regex = true}, F({{"abc", false}})},  // empty matches emit nothing
        {"abc", "(", {.use_regex = true}, F({{"abc", false}})},
        {"abc", "*", {}, F({{"abc", false}})},  // a glob without literal pieces
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_match_fragments(c.text, build_search_query(c.query, c.flags)), c.fragments)
            << c.text << " / " << c.query;
    }
}

TEST(SearchScoring, MatchedLineIsCutAroundTheFirstHit) {
    const auto q = build_search_query("needle", {});
    // Joins the fragments back into the text a reader would see, so the cases below test the cut
    // and not the highlighting.
    auto display = [&](const std::string& line) {
        std::string out;
        for (const auto& f : build_matched_line({7, line}, q).fragments) out += f.text;
        return out;
    };
    std::string long_line(300, 'x');
    // The hit is at 150 and the excerpt starts 20 bytes before it, at 130, and runs for 80 bytes.
    // Text is left out on both sides, so both ends get an ellipsis.
    long_line.replace(150, 6, "needle");
    EXPECT_EQ(display(long_line), "\u2026" + long_line.substr(130, 80) + "\u2026");
    long_line = std::string(300, 'x');
    // With the hit at 5 there are fewer than 20 bytes before it, so the excerpt starts at 0 and
    // has no opening ellipsis.
    long_line.replace(5, 6, "needle");
    EXPECT_EQ(display(long_line), long_line.substr(0, 80) + "\u2026");
    const std::string exact = "needle" + std::string(74, 'y');
    EXPECT_EQ(display("  " + exact + "  "), exact);  // trimmed, exactly 80 bytes: whole
    const std::string tail = std::string(250, 'x') + "needle";
    EXPECT_EQ(display(tail), "\u2026" + tail.substr(230));  // reaches the end: no closing mark
    // A cut inside a multi-byte character moves to a character boundary.
    const std::string wide = std::string(129, 'x') + "\u00E9" + std::string(19, 'x') + "needle" + std::string(200, 'z');
    const std::string shown = display(wide);
    // The ellipsis takes three bytes in UTF-8, so the excerpt proper begins at offset 3.
    EXPECT_EQ(shown.substr(0, 3), "\u2026");
    EXPECT_EQ(shown.substr(3, 19), std::string(19, 'x'));
    EXPECT_EQ(build_matched_line({7, "a needle"}, q).line_number, 7u);
    // Without a hit (a glob query) the line is shown from its start.
    const auto glob = build_search_query("*.md", {});
    std::string out;
    for (const auto& f : build_matched_line({1, std::string(100, 'q')}, glob).fragments) out += f.text;
    EXPECT_EQ(out, std::string(80, 'q') + "\u2026");
}

TEST(SearchWords, WholeWordAndWordCharacters) {
    struct Case {
        const char* hay;
        const char* needle;
        std::optional<std::size_t> at;
    };
    // Offsets are in bytes. In "écat cat" the é takes two and counts as a word character, so the
    // first "cat" is refused and the second is found at 6. An empty needle is never found.
    const Case cases[] = {
        {"concatenate cat", "cat", 12}, {"cat", "cat", 0},       {"cats", "cat", std::nullopt},
        {"a_cat", "cat", std::nullopt},  {"écat cat", "cat", 6}, {"x-cat-y", "cat", 2},
        {"", "cat", std::nullopt},       {"cat", "", std::nullopt}, {"3cat", "cat", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_whole_word(c.hay, c.needle), c.at) << c.hay;
    EXPECT_TRUE(is_word_char(U'\u00E9'));
    EXPECT_TRUE(is_word_char(U'\u0663'));  // Arabic-Indic digit
    EXPECT_FALSE(is_word_char(U'-'));
    EXPECT_FALSE(is_word_char(U'\u2026'));
}

TEST(SearchGlob, BraceExpansionIsBounded) {
    // The leftmost group changes slowest, and the space after the comma is not kept. An opening
    // brace without a partner is ordinary text and not an error.
    EXPECT_EQ(expand_glob_braces("{a, b}.{md,txt}"),
              (std::vector<std::string>{"a.md", "a.txt", "b.md", "b.txt"}));
    EXPECT_EQ(expand_glob_braces("x{a"), (std::vector<std::string>{"x{a"}));
    // Each pair doubles the number of patterns: six give 64, which is still accepted, and a
    // seventh gives 128, which is refused.
    EXPECT_TRUE(expand_glob_braces("{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}"));        // 64 alternatives
    EXPECT_FALSE(expand_glob_braces("{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}"));  // 128
    // Compiling has to fail cleanly on ten thousand nested braces, and it also has to pass on a
    // refusal by the brace expansion.
    EXPECT_FALSE(Glob::compile(std::string(10000, '{') + std::string(10000, '}'), false));
    EXPECT_FALSE(Glob::compile("{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}*", false));
}

TEST(SearchGlob, Matching) {
    struct Case {
        const char* glob;
        bool case_insensitive;
        const char* text;
        bool matches;
    };
    // The pattern has to cover the whole text, so "a*b*c" fails on "aXbYbZ". A star also runs
    // across slashes, a question mark takes one character even when it is two bytes long, and a
    // backslash makes the star after it literal.
    const Case cases[] = {
        {"*.md", true, "A.MD", true},   {"*.md", false, "A.MD", false}, {"*.md", true, "/n/a.md", true},
        {"?.md", true, "é.md", true},   {"[!a]x", true, "bx", true},    {"[!a]x", true, "ax", false},
        {"[a-c]*", true, "Bq", true},   {"\\*x", true, "*x", true},     {"\\*x", true, "ax", false},
        {"a*b*c", true, "aXbYbZc", true}, {"a*b*c", true, "aXbYbZ", false},
    };
    for (const auto& c : cases) {
        auto g = Glob::compile(c.glob, c.case_insensitive);
        EXPECT_TRUE(g) << c.glob;
        if (!g) continue;
        EXPECT_EQ(g->matches(c.text), c.matches) << c.glob << " " << c.text;
    }
    // Unlike an unclosed brace, an unclosed bracket or a backslash at the very end makes the
    // pattern invalid.
    EXPECT_FALSE(Glob::compile("[ab", true));
    EXPECT_FALSE(Glob::compile("ab\\", true));
}

TEST(SearchRecords, JsonRowKeepsKeyOrderAndWritesNonFiniteScoresAsNull) {
    SearchResultRow row;
    row.path = "/n/a.md";
    row.file_name = "a.md";
    row.extension = "md";
    row.source = "jottas";
    row.filename_score = 21.4f;
    row.content_score = NAN;
    row.final_score = INFINITY;
    row.matched_lines = {{3, F({{"x", true}})}};
    const auto j = to_json(row, "id-1", 2);
    // Walking the object shows the order in which keys were written. The row's own fields come
    // first, and the document id and generation passed to to_json come last.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "file_name", "extension", "source", "size_bytes",
                                              "file_modified_app_at", "file_modified_disk_at", "matched_lines",
                                              "match_count", "filename_fragments", "filename_score", "content_score",
                                              "freshness_score", "usage_score", "final_score", "document_id",
                                              "document_generation"}));
    // The score is written in the short form of the float. Widened to a double first, 21.4f would
    // come out as 21.399999 and more digits.
    EXPECT_EQ(j["filename_score"].dump(), "21.4");
    // JSON has no way to write NaN or infinity, so such scores become null. The size, never set on
    // this row, is also null, and its key is still present.
    EXPECT_TRUE(j["content_score"].is_null());
    EXPECT_TRUE(j["final_score"].is_null());
    EXPECT_TRUE(j["size_bytes"].is_null());
    EXPECT_EQ(j["matched_lines"].dump(), R"([{"line_number":3,"fragments":[{"text":"x","is_match":true}]}])");
}

TEST(SearchWords, FoldingAndValidation) {
    std::string all;
    // Running through all 256 byte values proves that only A to Z change, by adding 32. Bytes from
    // 128 up stay as they are, so folding cannot damage a multi-byte character.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string folded = all;
    fold_ascii(folded);
    for (int b = 0; b < 256; ++b) {
        // The cast is needed because char may be signed, and bytes from 128 up would then compare
        // as negative numbers.
        EXPECT_EQ(static_cast<unsigned char>(folded[b]), b >= 'A' && b <= 'Z' ? b + 32 : b) << b;
    }
    struct Case {
        std::string text;
        bool valid;
    };
    // The invalid texts cover sequences that are cut short, overlong forms, a surrogate, a value
    // above U+10FFFF and a byte that UTF-8 never uses. Some put the bad byte after seven or eight
    // ASCII bytes, so a check that takes several bytes at once has to notice it too. One literal
    // is split in two because the letters after \xFF would otherwise be read as more hex digits.
    const Case cases[] = {
        {"plain ascii text, long enough for words", true}, {"caf\u00E9 \u20AC \U0001F600 \uFFFD", true},
        {"abcdefgh\xC3", false}, {"\xC0\x80", false}, {"\xE0\x80\x80", false}, {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false}, {"\xF0\x9F\x98", false}, {"abcdefg\xFF" "abcdefgh", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8_fast(c.text), c.valid) << c.text;
}

TEST(SearchWords, FindBytesAgreesWithStringFind) {
    std::string hay;
    // "bud " begins like "budget " without being it, so the text is full of near misses that have
    // to be compared to the end and rejected.
    for (int i = 0; i < 300; ++i) hay += (i % 7 == 0) ? "budget " : (i % 5 == 0 ? "bud " : "bt ");
    const char* needles[] = {"budget", "b", "bt bt", "t b", "xyz", "budget bt", "", "bud bt"};
    for (const char* needle : needles) {
        for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{17}, std::size_t{200},
                                 std::size_t{900}, hay.size(), hay.size() + 1}) {
            // A start past the end finds nothing, not even the empty needle, which is otherwise
            // found right at the start position, including the very end of the text.
            const auto want = from > hay.size() ? std::string_view::npos : std::string_view(hay).find(needle, from);
            EXPECT_EQ(find_bytes(hay, needle, from), want) << needle << " from " << from;
        }
    }
    EXPECT_EQ(find_bytes("abcdefghijklmnopqrstuvwxyz-needle", "needle"), 27u);  // in the tail past the blocks
}

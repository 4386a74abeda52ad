/*
 * Checks the helpers that turn raw names into file stems. Extractors collect candidates or regex
 * captures, the ranking helpers choose one, and finalize_suggested_name makes it a slug with an
 * optional suffix, within 60 bytes. When no name is left the result is an empty optional, and
 * timestamp_name can supply a stem instead. The cases concentrate on the limits: byte cuts, ties,
 * generic names and dates at the edge of a year or the epoch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "langnaming/langnaming.h"
#include "shared.h"
#include "text/unicode.h"

using namespace vornalith::langnaming;

namespace {

std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
    using namespace std::chrono;
    // The system clock counts in UTC here, so the expected names don't depend on the time zone of
    // the machine.
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s};
}

}  // namespace

// Words split where a small letter meets a capital, so UserProfileView gives three words but
// HTTPServer one. Leading digits and separators go, which leaves nothing of 404, and a word
// repeated in a row is kept once. Lower-casing covers Unicode: the Greek capital sigma at the end
// of a word becomes the final form.
TEST(SlugifyName, TurnsRawNamesIntoSlugs) {
    struct Case {
        std::string_view raw;
        std::optional<std::string_view> slug;
    } cases[] = {
        {"HTTPServer", "httpserver"},
        {"UserProfileView", "user-profile-view"},
        {"my_file.name", "my-file-name"},
        {"2024 Q3 report", "q3-report"},
        {"3d-model", "d-model"},
        {"test test Test", "test"},
        {"café au lait", "café-au-lait"},
        {"ÉcoleNormale", "école-normale"},
        {"a--b__c", "a-b-c"},
        {"--x--", "x"},
        {"it's $5 & up!", "it's-$5-&-up!"},
        {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},
        {"404", std::nullopt},
        {"12-34 -", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"()[]{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        auto got = slugify_name(c.raw, 60);
        EXPECT_EQ(got.has_value(), c.slug.has_value()) << got.value_or("");
        // Without a value on both sides there is nothing to compare, and dereferencing the empty
        // one would be undefined.
        if (got.has_value() != c.slug.has_value()) continue;
        if (c.slug) {
            EXPECT_EQ(*got, *c.slug);
        }
    }
}

// A hyphen near the limit gives a clean word end, but one near the start would throw away most of
// the name, so an early hyphen is ignored.
TEST(SlugifyName, CutsLongSlugsAtAHyphenFromIndexElevenOn) {
    // Last hyphen before byte 60 at index 52: cut there.
    std::string words = std::string(52, 'a') + "-" + std::string(17, 'b');
    ASSERT_EQ(words.size(), 70u);
    // Of 70 bytes the first 52 stay; the hyphen itself goes too.
    EXPECT_EQ(slugify_name(words, 60), std::string(52, 'a'));

    // One word: hard cut at the limit.
    EXPECT_EQ(slugify_name(std::string(70, 'w'), 60), std::string(60, 'w'));

    // Only hyphen at index 5: hard cut too.
    std::string early = std::string(5, 'a') + "-" + std::string(64, 'b');
    // The result keeps the hyphen: 5 letters, the hyphen and 54 more letters make 60.
    EXPECT_EQ(slugify_name(early, 60), early.substr(0, 60));

    // A two-byte character over bytes 59 and 60 is never split.
    std::string accented = std::string(59, 'x') + "é" + "yyyy";
    // Cutting at 60 would leave half of the accented letter, so the slug ends one byte earlier, at
    // 59.
    EXPECT_EQ(slugify_name(accented, 60), std::string(59, 'x'));
}

TEST(FinalizeSuggestedName, AddsTheSuffixWithinSixtyBytes) {
    EXPECT_EQ(finalize_suggested_name("Meeting notes", NameSuffixKind::None), "meeting-notes");
    EXPECT_EQ(finalize_suggested_name("Meeting notes", NameSuffixKind::Email), "meeting-notes-email");
    EXPECT_EQ(finalize_suggested_name("Meeting notes", NameSuffixKind::Prompt), "meeting-notes-prompt");
    // A suffix can't rescue a name without a slug; otherwise the result would be a bare suffix.
    EXPECT_EQ(finalize_suggested_name("404", NameSuffixKind::Email), std::nullopt);
    EXPECT_EQ(finalize_suggested_name(std::nullopt, NameSuffixKind::None), std::nullopt);

    // The suffix counts towards the limit, so the name is cut to make room: 54 letters plus
    // -email, or 53 plus -prompt, both give 60.
    std::string long_name(80, 'q');
    for (auto kind : {NameSuffixKind::None, NameSuffixKind::Email, NameSuffixKind::Prompt}) {
        auto stem = finalize_suggested_name(long_name, kind);
        EXPECT_TRUE(stem) << static_cast<int>(kind);
        if (!stem) continue;
        EXPECT_EQ(stem->size(), 60u);
    }
}

TEST(TimestampName, FormatsTheUtcMinute) {
    EXPECT_EQ(timestamp_name(utc(2024, 2, 29, 0, 5)), "jotta-29-feb-2024-0005");
    // Seconds are dropped, not rounded: 16:59:21 stays 1659.
    EXPECT_EQ(timestamp_name(utc(2026, 12, 16, 16, 59, 21)), "jotta-16-dec-2026-1659");
    EXPECT_EQ(timestamp_name(utc(2023, 12, 31, 23, 59)), "jotta-31-dec-2023-2359");
    EXPECT_EQ(timestamp_name(utc(2100, 3, 1, 12, 0)), "jotta-01-mar-2100-1200");  // 2100 is no leap year
    // A time before 1970 is raised to the epoch instead of giving a negative date.
    EXPECT_EQ(timestamp_name(utc(1969, 7, 20, 20, 17)), "jotta-01-jan-1970-0000");
}

TEST(RankCandidates, PicksTheHeaviestNonGenericNameInCollectionOrder) {
    // The named parameter gives the braced lists a type to convert to and hands rank_candidates a
    // vector it can refer to.
    auto rank = [](std::vector<NameCandidate> list) { return rank_candidates(list); };
    EXPECT_EQ(rank({{"init", 9}, {"Parser", 9}, {"Invoice", 10}}), "Invoice");
    // Being generic outweighs weight: init is heavier with 9, yet Parser with 7 wins.
    EXPECT_EQ(rank({{"init", 9}, {"Parser", 7}}), "Parser");
    // On equal weight the candidate collected first wins, so the order in which extractors collect
    // matters.
    EXPECT_EQ(rank({{"Beta", 5}, {"Alpha", 5}}), "Beta");
    // In a signed byte 200 would read as -56 and lose to 1.
    EXPECT_EQ(rank({{"low", 1}, {"high", 200}}), "high");  // weights compare unsigned
    EXPECT_EQ(rank({{"main", 9}}), std::nullopt);
    EXPECT_EQ(rank({}), std::nullopt);
    EXPECT_EQ(rank({{"Main", 1}}), "Main");  // the generic test is case-sensitive
}

// Unlike rank_candidates, this helper has no built-in list of generic names, so main is returned
// when the caller ignores nothing.
TEST(PickRankedName, SkipsOnlyTheCallersIgnoreList) {
    constexpr std::string_view ignore[] = {"Main"};
    std::vector<NameCandidate> list = {{"Main", 9}, {"Parser", 7}};
    EXPECT_EQ(pick_ranked_name(list, ignore), "Parser");
    // The list is filled anew before each call, so the result doesn't depend on what an earlier
    // call left in it.
    list = {{"Main", 9}, {"Parser", 7}};
    EXPECT_EQ(pick_ranked_name(list, {}), "Main");
    list = {{"main", 9}};
    EXPECT_EQ(pick_ranked_name(list, {}), "main");
    list = {};
    EXPECT_EQ(pick_ranked_name(list, {}), std::nullopt);
}

TEST(FirstCaptureName, LooksAtThreeMatchesPerPatternThenMovesOn) {
    constexpr std::string_view patterns[] = {R"((?m)^fn (\w+))", R"((?m)^class (\w+))"};
    // The generic main and init use up two of the three matches, and loadUser is the third.
    EXPECT_EQ(first_capture_name("fn main\nfn init\nfn loadUser\nclass Store\n", patterns), "loadUser");
    // Here run takes the third place, so loadUser as the fourth is never looked at and the class
    // pattern gets its turn.
    EXPECT_EQ(first_capture_name("fn main\nfn init\nfn run\nfn loadUser\nclass Store\n", patterns), "Store");
    EXPECT_EQ(first_capture_name("nothing here", patterns), std::nullopt);

    constexpr std::string_view broken[] = {"(unclosed", R"((?m)^class (\w+))"};
    // A pattern that doesn't compile is passed over and must not stop the ones after it.
    EXPECT_EQ(first_capture_name("class Store", broken), "Store");
}

TEST(TrimSpace, RemovesUnicodeWhiteSpace) {
    EXPECT_EQ(trim_space("\u00a0\u3000 word\t\r\n\u2003"), "word");
    // Text made up of white space gives an empty string, which callers can test for.
    EXPECT_EQ(trim_space(" \u2003 "), "");
}

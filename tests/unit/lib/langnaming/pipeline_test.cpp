/*
 * Checks the naming path from content and language hint to a finished file name. The registry maps
 * a language to a profile, which supplies the extension and the strategy; suggest_name_for_content
 * turns content into an optional stem, and suggest_file_name adds the extension or falls back to a
 * timestamp. The tests first check the registry and its pattern tables, then stems, suffixes, bad
 * bytes and the length cap, and last whole file names. The time is passed in as an argument, so
 * the timestamp names are fixed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>

#include "langnaming/langnaming.h"
#include "registry.h"
#include "text/regex.h"

using namespace vornalith::langnaming;

namespace {

std::chrono::system_clock::time_point leap_day() {
    using namespace std::chrono;
    // Five minutes past midnight on 29 February gives 0005 in the name, which shows that both the
    // leap day and the leading zeros survive.
    return sys_days{year{2024} / February / 29} + minutes{5};
}

}  // namespace

// The size is fixed on purpose: adding or removing a language has to change this number too.
TEST(NamingRegistry, HoldsEveryLanguageWithItsExtension) {
    EXPECT_EQ(naming_registry().size(), 43u);
    struct Case {
        std::string_view language, extension;
    } cases[] = {{"markdown", "md"}, {"angular", "angular"}, {"dockerfile", "dockerfile"}, {"cmd", "bat"},
                 {"email", "txt"},   {"prompt", "txt"},       {"nginx", "conf"},            {"objectivecpp", "mm"},
                 {"python", "py"},   {"text", "txt"}};
    for (const auto& c : cases) EXPECT_EQ(extension_for_language(c.language), c.extension) << c.language;
    // Lookup is case-sensitive, so Python with a capital letter gets the text profile.
    EXPECT_EQ(profile_for_language("Python").language, "text");
    // Comparing addresses proves that an unknown language gets the shared default profile itself,
    // not an equal copy.
    EXPECT_EQ(&profile_for_language("nonsense"), &default_naming_profile());
}

TEST(NamingRegistry, EveryPatternTableCompiles) {
    for (const auto& [language, profile] : naming_registry()) {
        // Profiles with another kind of strategy give a null pointer here and are skipped.
        if (const auto* table = std::get_if<PatternTable>(&profile.strategy)) {
            for (const auto& row : table->patterns) {
                // EXPECT rather than ASSERT lets one run list each pattern that fails, along with
                // its language.
                EXPECT_TRUE(vornalith::text::Regex::compile(row.pattern)) << language << ": " << row.pattern;
            }
        }
    }
}

// Generic names such as Helper, main or viewDidLoad lose to a specific one, and if nothing else
// matches there is no stem. Order in the text does not decide: PhotoCache beats the loadData
// method above it.
TEST(SuggestNameForContent, PatternTablesWeighTheirMatches) {
    struct Case {
        std::string_view language, content;
        std::optional<std::string_view> stem;
    } cases[] = {
        {"swift", "class Helper {}\n@main struct WeatherApp: App {}\n", "weather-app"},
        {"swift", "func viewDidLoad() {}\nfunc body() {}\n", std::nullopt},
        {"swift", "func main() {}\nextension Array {}\n", "array"},
        {"dart", "void main() {\n}\n", std::nullopt},
        {"dart", "class Parser {\n}\n", "parser"},
        {"dart", "library my.tools;\nconst int maxRetries = 3;\n", "my-tools"},
        {"objectivec", "- (void)loadData;\n@interface PhotoCache : NSObject\n", "photo-cache"},
        {"objectivecpp", "namespace geo {}\ntemplate <typename T> class Matrix {};\n", "matrix"},
        // Only the first three matches of a row count, generic ones included.
        {"dart", "void main() {}\nvoid main() {}\nvoid main() {}\nvoid render() {}\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        auto suggestion = suggest_name_for_content(c.content, c.language);
        EXPECT_EQ(suggestion.language, c.language);
        // A missing stem must be an empty optional, not an empty string, since the file name
        // fallback depends on telling them apart.
        EXPECT_EQ(suggestion.stem, c.stem ? std::optional<std::string>(*c.stem) : std::nullopt);
    }
}

TEST(SuggestNameForContent, TakesAnyHintUnchangedAndDetectsOnlyForAutoOrEmpty) {
    EXPECT_EQ(suggest_name_for_content("", "auto").language, "text");
    EXPECT_EQ(suggest_name_for_content("", "auto").stem, std::nullopt);
    EXPECT_EQ(suggest_name_for_content("", "").language, "text");
    // Python has no profile under this spelling, yet the caller gets the hint back as it was
    // given.
    EXPECT_EQ(suggest_name_for_content("class Parser {}", "Python").language, "Python");
    EXPECT_EQ(suggest_name_for_content("id,Product Name\n1,Lamp\n", "csv").stem, "product-name");
}

TEST(SuggestNameForContent, SuffixComesFromTheProfileOrFromTheProseNamer) {
    const std::string prose = "Quarterly report on sales growth in the northern region.";
    auto plain = suggest_name_for_content(prose, "text").stem;
    // The stem is dereferenced below, so the test has to stop here if there is none.
    ASSERT_TRUE(plain);
    // Comparing with the plain stem keeps these lines independent of which words the prose namer
    // picks.
    EXPECT_EQ(suggest_name_for_content(prose, "email").stem, *plain + "-email");
    EXPECT_EQ(suggest_name_for_content(prose, "prompt").stem, *plain + "-prompt");

    // Under the plain-text profile an e-mail keeps the suffix its namer reports.
    auto mail = suggest_name_for_content("Subject: Quarterly report\nFrom: a@b.c\n\nHello team,\n", "text").stem;
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->ends_with("-email")) << *mail;
}

TEST(SuggestNameForContent, NamesInvalidUtf8WithTheBadBytesReplaced) {
    // The byte 0xFF can't occur in UTF-8 and turns into U+FFFD, the three bytes EF BF BD. The id
    // column is passed over, so the damaged second column gives the name.
    EXPECT_EQ(suggest_name_for_content("id,Na\xffme\n", "csv").stem, "na\xef\xbf\xbdme");
}

TEST(SuggestNameForContent, CapsTheContentOnACharacterBoundary) {
    // 4,998 bytes of table, then one three-byte character that straddles byte 5,000.
    std::string content = "col_1\n";
    while (content.size() < 4998) content += "x\n";
    // The header takes 6 bytes and each row 2, so 2,496 rows make 6 + 4,992 = 4,998 bytes exactly.
    ASSERT_EQ(content.size(), 4998u);
    content += "\u20ac";
    // Had part of the last character been kept, it would count as one more row. The table has one
    // column, but a slug drops leading digits, so the name starts at cols.
    EXPECT_EQ(suggest_name_for_content(content, "csv").stem, "cols-2496-rows");
}

TEST(SuggestFileName, FallsBackToTheTimestampWithTheProfileExtension) {
    auto empty = suggest_file_name("", "auto", leap_day());
    EXPECT_EQ(empty.file_name, "jotta-29-feb-2024-0005.txt");
    EXPECT_EQ(empty.language, "text");

    EXPECT_EQ(suggest_file_name("", "markdown", leap_day()).file_name, "jotta-29-feb-2024-0005.md");
    EXPECT_EQ(suggest_file_name("# Release plan\n", "markdown", leap_day()).file_name, "release-plan.md");
    // An unknown language falls back to the txt extension, while the reported language stays
    // Notes.
    EXPECT_EQ(suggest_file_name("", "Notes", leap_day()).file_name, "jotta-29-feb-2024-0005.txt");
    EXPECT_EQ(suggest_file_name("", "Notes", leap_day()).language, "Notes");
}

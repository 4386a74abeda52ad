// Application information, project links and memory figures.
#include <gtest/gtest.h>

#include "commands/app/app_info.h"
#include "headless/headless_app.h"

namespace vornalith {
namespace {

using commands::about_link_address;
using commands::memory_figures;
using commands::read_meminfo_field;

// Passed in as the repository address, so the expected links can be built by appending to it.
constexpr std::string_view kRepo = "https://example.test/vornalith/vornalith";

// An opener that fails, as a desktop without a browser does.
class NoBrowser : public HeadlessApp {
public:
    // A returned text is the reason for the failure; the command puts its own prefix before it.
    std::optional<std::string> open_url(std::string_view) override { return "no handler for https"; }
};

TEST(AppInfo, AnswersNameVersionAndPolicyInOrder) {
    HeadlessApp app;
    const auto answer = app.invoke("get_app_info", Json::object());
    // Comparing the dumped text instead of the Json value also fixes the order of the members.
    EXPECT_EQ(answer.outcome.value().dump(), R"({"appName":"Vornalith","appVersion":")" + std::string(kAppVersion) +
                                                 R"(","updatePolicy":"system-managed"})");
}

TEST(AboutLinks, AddressesFollowFromTheRepository) {
    const std::string repo(kRepo);
    struct Case {
        const char* target;
        std::optional<std::string> version;
        std::string url;
    };
    // The version matters for releaseNotes alone: the license and releases rows carry unusable
    // versions and still get their links. A leading lowercase v is not doubled, but an uppercase V
    // counts as part of the version, which gives vV1.2.3. The row of 128 digits is the longest
    // version accepted; the next test refuses 129.
    const Case cases[] = {
        {"repository", std::nullopt, repo},
        {"license", std::string("not a version!"), repo + "/blob/main/LICENSE"},
        {"releases", std::string(" "), repo + "/releases"},
        {"releaseNotes", std::string("1.2.3"), repo + "/releases/tag/v1.2.3"},
        {"releaseNotes", std::string("v1.2.3"), repo + "/releases/tag/v1.2.3"},
        {"releaseNotes", std::string("V1.2.3"), repo + "/releases/tag/vV1.2.3"},
        {"releaseNotes", std::string("1.0.0-rc.1+build_7"), repo + "/releases/tag/v1.0.0-rc.1+build_7"},
        {"releaseNotes", std::string(128, '1'), repo + "/releases/tag/v" + std::string(128, '1')},
    };
    for (const auto& c : cases) {
        const auto link = about_link_address(c.target, c.version, kRepo);
        EXPECT_TRUE(link) << c.target << " " << c.version.value_or("-");
        // Reading an empty result would be undefined, so a failed row is skipped and the remaining
        // rows still run.
        if (!link) continue;
        EXPECT_EQ(*link, c.url);
    }
}

TEST(AboutLinks, ReleaseNotesNeedAValidVersionAndAnExtensibleAddress) {
    // An absent version and an empty one get different errors: the first is missing, the second is
    // present but invalid. The other rows break the length limit or hold a character that is not
    // accepted: a space, a slash or a letter outside ASCII.
    const std::pair<std::optional<std::string>, const char*> versions[] = {
        {std::nullopt, "A release version is required."},
        {std::string(), "Release version is invalid."},
        {std::string(129, '1'), "Release version is invalid."},
        {std::string("1.2 3"), "Release version is invalid."},
        {std::string("1/2"), "Release version is invalid."},
        {std::string("1.2.3é"), "Release version is invalid."},
    };
    for (const auto& [version, error] : versions) {
        const auto link = about_link_address("releaseNotes", version, kRepo);
        EXPECT_FALSE(link) << version.value_or("null");
        if (link) continue;
        EXPECT_EQ(link.error(), error);
    }
    // The version is valid in both checks, so the error comes from the address. "not a url" cannot
    // be parsed at all, while a mailto address parses but has no path to which segments could be
    // added.
    EXPECT_EQ(about_link_address("releaseNotes", "1.0.0", "not a url").error(), "The configured releases URL is invalid.");
    EXPECT_EQ(about_link_address("releaseNotes", "1.0.0", "mailto:team").error(),
              "The configured releases URL cannot be extended.");
}

TEST(AboutLinks, CommandOpensTheAddressOrReportsTheOpener) {
    HeadlessApp app;
    ASSERT_TRUE(app.invoke("open_about_link", Json{{"target", "releaseNotes"}, {"version", "0.4.0"}}).ok);
    // Stops the test when nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(app.opened.size(), 1u);
    // The expected ending is 20 characters long. Comparing just the tail keeps the configured
    // repository address out of this test, and the version 0.4.0 must have gained its v.
    EXPECT_EQ(app.opened[0].substr(app.opened[0].size() - 20), "/releases/tag/v0.4.0");

    NoBrowser offline;
    // The opener's failure becomes the answer's value, so the page learns why no link opened.
    const auto answer = offline.invoke("open_about_link", Json{{"target", "repository"}});
    EXPECT_EQ(answer.outcome.value(), "Failed to open project link: no handler for https");
}

TEST(Meminfo, FieldsAreReadFromTheFirstMatchingLineInKibibytes) {
    // The text mixes a CRLF line end, an empty line, a plus sign and a repeated field. The first
    // MemAvailable line wins, so the result is 8 * 1024 = 8192 bytes and the later 9 is ignored.
    const std::string text = "MemTotal:       16 kB\r\n\nMemFree: 3 kB\nMemAvailable:  +8 kB\nMemAvailable: 9 kB\n";
    EXPECT_EQ(read_meminfo_field(text, "MemTotal:"), 16u * 1024);
    EXPECT_EQ(read_meminfo_field(text, "MemAvailable:"), 8u * 1024);
    EXPECT_EQ(read_meminfo_field(text, "Buffers:"), std::nullopt);
    // None of these yields a number: no value, a sign without digits, digits followed by a letter,
    // a negative value, and twenty nines, which exceed the 64-bit range.
    for (const char* line : {"MemTotal:\n", "MemTotal: + kB\n", "MemTotal: 12x kB\n", "MemTotal: -4 kB\n",
                             "MemTotal: 99999999999999999999 kB\n"}) {
        EXPECT_EQ(read_meminfo_field(line, "MemTotal:"), std::nullopt) << line;
    }
}

TEST(Meminfo, FiguresAndTheirErrors) {
    // Used memory is the total minus the available part: 100 - 40 = 60 kB, or 61,440 bytes.
    const auto figures = memory_figures("MemTotal: 100 kB\nMemAvailable: 40 kB\n");
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->available, 40u * 1024);
    EXPECT_EQ(figures->used, 60u * 1024);

    // Here 10 - 40 would wrap around in unsigned arithmetic, so used stops at zero and the call
    // still succeeds.
    const auto more_available = memory_figures("MemTotal: 10 kB\nMemAvailable: 40 kB\n");
    ASSERT_TRUE(more_available);
    EXPECT_EQ(more_available->used, 0u);
    // The first MemTotal line decides, even when a later one has a number.
    EXPECT_EQ(memory_figures("MemTotal: kB\nMemTotal: 10 kB\nMemAvailable: 4 kB\n").error(),
              "MemTotal not found in /proc/meminfo");
    EXPECT_EQ(memory_figures("MemTotal: 10 kB\n").error(), "MemAvailable not found in /proc/meminfo");
}

TEST(Meminfo, CommandAnswersAvailableThenUsed) {
    HeadlessApp app;
    // No exact figures are expected from the command, just two members with available first, an
    // unsigned number there and a used value above zero.
    const auto answer = app.invoke("get_memory_info", Json::object());
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    const Json& value = answer.outcome.value();
    ASSERT_EQ(value.size(), 2u);
    EXPECT_EQ(value.begin().key(), "available");
    EXPECT_TRUE(value["available"].is_number_unsigned());
    EXPECT_GT(value["used"].get<std::uint64_t>(), 0u);
}

TEST(MenuFlags, ReadTheFlagAndChangeNothing) {
    HeadlessApp app;
    // A null value is the answer of a command that has nothing to return. The flag must still be
    // present and boolean, as the argument tests of the dispatcher show.
    EXPECT_EQ(app.invoke("set_menu_word_wrap", Json{{"checked", true}}).outcome.value(), nullptr);
    EXPECT_EQ(app.invoke("set_menu_save_enabled", Json{{"enabled", false}}).outcome.value(), nullptr);
    EXPECT_TRUE(app.opened.empty());
}

}  // namespace
}  // namespace vornalith

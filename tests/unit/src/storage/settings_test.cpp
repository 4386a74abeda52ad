/*
 * Drives the settings commands by name with JSON arguments and checks what they store, refuse and
 * delete. A write passes first the check of its argument kinds and then the rule for its key, and
 * a refusal at either step must leave the stored rows as they were. Where a test needs a value
 * that the command refuses, it writes to the store directly.
 */
#include <gtest/gtest.h>

#include "storage/settings.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

class SettingsCommands : public testing::AppTest {
protected:
    // The value is taken as Json so that a test can also pass null or a number, which the command
    // has to tell apart from a string.
    Json set(const std::string& key, Json value) { return Json{{"key", key}, {"value", std::move(value)}}; }
    Json get(const std::string& key) { return value_of("get_app_setting", {{"key", key}}); }
};

struct Refusal {
    const char* key;
    std::string value;
    const char* message;
};

// The settings are read before and after the whole table, so a single refused value that still
// reached the store would show up.
TEST_F(SettingsCommands, EveryRuleRefusesWithItsSentenceAndWritesNothing) {
    // The number cases separate reading from range. 2147483648 is one more than a signed 32-bit
    // integer holds, so it is no number, while -2147483648 just fits and is refused by the range
    // of 15 to 30. Spaces are not trimmed, and words are matched with their case.
    const Refusal refusals[] = {
        {"theme", "Dark", "Theme must be \"dark\" or \"light\"."},
        {"font_size", " 12", "Font size must be a number, got \" 12\"."},
        {"font_size", "9", "Font size must be between 10 and 24, got 9."},
        {"font_size", "1e1", "Font size must be a number, got \"1e1\"."},
        {"font_size", "+-12", "Font size must be a number, got \"+-12\"."},
        {"font_size", "", "Font size must be a number, got \"\"."},
        {"word_wrap", "True", "Word wrap must be \"true\" or \"false\"."},
        {"sidebar_width", "2147483648", "Sidebar width must be a number, got \"2147483648\"."},
        {"sidebar_width", "-2147483648", "Sidebar width must be between 15 and 30, got -2147483648."},
        {"sidebar_width", "0x10", "Sidebar width must be a number, got \"0x10\"."},
        {"sidebar_open", "yes", "Sidebar open must be \"true\" or \"false\"."},
        {"startup_behavior", "old", "Startup behavior must be \"new\" or \"last\"."},
        {"default_indent_mode", "tabs", "Default indent mode must be \"spaces\" or \"tab\"."},
        {"default_indent_size", "-3", "Default indent size must be between 1 and 8, got -3."},
        {"default_indent_size", "99999999999", "Default indent size must be a number, got \"99999999999\"."},
        {"confirm_before_delete", "false ", "Confirm before delete must be \"true\" or \"false\"."},
        {"default_line_ending", "CRLF", "Default line ending must be \"lf\" or \"crlf\"."},
        {"default_encoding", "UTF-8", "Unsupported character encoding: UTF-8"},
        {"automatic_update_checks", "1", "Automatic update checks must be \"true\" or \"false\"."},
        {"last_active_file", "notes.txt", "Last active file path must be absolute."},
        {"last_active_file", "", "Last active file path must be absolute."},
        {"Theme", "dark", "Unknown setting key: Theme"},
        {"notes_root", "/tmp", "Notes root can only be changed through the native folder picker."},
    };
    const Json before = value_of("get_all_settings");
    for (const auto& refusal : refusals) {
        EXPECT_EQ(error_of("set_app_setting", set(refusal.key, refusal.value)), refusal.message)
            << refusal.key << "=" << refusal.value;
    }
    EXPECT_EQ(value_of("get_all_settings"), before);
}

TEST_F(SettingsCommands, AcceptedValuesAreStoredExactlyAsGiven) {
    // Numbers are checked but not rewritten. "+12" and "030" count as 12 and 30, both within
    // range, and are read back with their sign and leading zero.
    const std::pair<const char*, const char*> accepted[] = {
        {"font_size", "+12"},          {"sidebar_width", "030"},          {"default_indent_size", "8"},
        {"theme", "light"},            {"default_encoding", "windows-1252"}, {"default_line_ending", "crlf"},
        {"automatic_update_checks", "false"}, {"startup_behavior", "last"}, {"default_indent_mode", "tab"},
    };
    for (const auto& [key, value] : accepted) {
        EXPECT_TRUE(value_of("set_app_setting", set(key, value)).is_null());
        EXPECT_EQ(get(key), value) << key;
    }
}

TEST_F(SettingsCommands, NullDeletesTheRowExceptForTheNotesRoot) {
    // A value is stored first so that the null has a row to delete.
    value_of("set_app_setting", set("theme", "dark"));
    EXPECT_TRUE(value_of("set_app_setting", set("theme", nullptr)).is_null());
    EXPECT_TRUE(get("theme").is_null());
    EXPECT_TRUE(value_of("set_app_setting", {{"key", "word_wrap"}}).is_null());  // value left out: also a delete

    // The command refuses this key, so the row has to be placed directly. The refusal of null must
    // then leave it in place.
    ASSERT_FALSE(write_setting(*storage_, "notes_root", "/somewhere"));
    EXPECT_EQ(error_of("set_app_setting", set("notes_root", nullptr)),
              "Notes root can only be changed through the native folder picker.");
    EXPECT_EQ(get("notes_root"), "/somewhere");
}

TEST_F(SettingsCommands, FirstStartHoldsExactlyTheSeeds) {
    // Settings without a stored row are absent from the answer; no other defaults are filled in.
    EXPECT_EQ(value_of("get_all_settings"), (Json{{"default_encoding", "utf-8"}, {"default_line_ending", "lf"}}));
    // Reading an unknown key gives null, whereas writing one is refused.
    EXPECT_TRUE(get("never_written").is_null());
}

TEST_F(SettingsCommands, LastActiveFileRules) {
    const auto file = home_.write_file("notes/a.txt");
    const auto link = home_.root() / "link.txt";
    std::filesystem::create_symlink(file, link);

    // A missing file is accepted, so the path need not exist when it is stored.
    EXPECT_TRUE(value_of("set_app_setting", set("last_active_file", (home_.home() / "missing.txt").string())).is_null());
    // A link to a regular file passes too, and the path stored is that of the link, not of its
    // target.
    EXPECT_TRUE(value_of("set_app_setting", set("last_active_file", link.string())).is_null());
    EXPECT_EQ(get("last_active_file"), link.string());

    EXPECT_EQ(error_of("set_app_setting", set("last_active_file", home_.home().string())),
              "Last active file path must identify a regular file.");
    std::string with_nul = file.string();
    // The NUL goes inside the path, so the text after it is lost to any code that treats the path
    // as a C string.
    with_nul.insert(5, 1, '\0');
    EXPECT_EQ(error_of("set_app_setting", set("last_active_file", with_nul)),
              "Last active file path contains an invalid character.");
    // Too long wins over the NUL that the path also holds.
    EXPECT_EQ(error_of("set_app_setting", set("last_active_file", "/" + std::string(32'767, 'a') + '\0')),
              "Last active file path is too long.");
    // This path has 40,000 characters and no NUL, so its length alone causes the refusal.
    EXPECT_EQ(error_of("set_app_setting", set("last_active_file", "/" + std::string(39'999, 'a'))),
              "Last active file path is too long.");
    // At 303 characters the path passes the length rule, but its 300-character folder name is more
    // than common Linux file systems allow. Looking it up therefore fails with an error other than
    // "missing", and that is refused.
    const std::string below_limit = "/" + std::string(300, 'a') + "/b";
    EXPECT_EQ(error_of("set_app_setting", set("last_active_file", below_limit)).rfind("Cannot validate last active file path: ", 0), 0u);
    // The link stored earlier has outlasted all the refusals in between.
    EXPECT_EQ(get("last_active_file"), link.string());
}

TEST_F(SettingsCommands, ArgumentsOfTheWrongKindAreRefusedBeforeAnythingRuns) {
    const Json before = value_of("get_all_settings");
    // The number 12 would be a valid size as text, but it is not converted: the argument has to be
    // a string.
    EXPECT_EQ(error_of("set_app_setting", set("font_size", 12)),
              "invalid args `value` for command `set_app_setting`: invalid type: integer `12`, expected a string");
    // A missing key is an error, unlike a missing value, which deletes the row.
    EXPECT_EQ(error_of("set_app_setting", {{"value", "dark"}}),
              "invalid args `key` for command `set_app_setting`: command set_app_setting missing required key key");
    EXPECT_EQ(value_of("get_all_settings"), before);
}

}  // namespace
}  // namespace vornalith

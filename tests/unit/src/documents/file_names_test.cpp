// Cleaning proposed file names and finding free paths for them.
#include <unistd.h>

#include "documents/io/file_names.h"
#include "unit/support/autosave_harness.h"

namespace vornalith::testing {
namespace {

// Runs of white space and forbidden characters become one hyphen, and none is left at either end
// of the stem, so "  my:report?.txt " gives "my-report.txt". Unicode spaces count as white space
// too. A stem with nothing left gives an empty name, not an error, so callers have to handle that.
TEST(SanitizeFileName, CleansTheStemAndKeepsTheExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  my:report?.txt ", "my-report.txt"},
        {"<<>>.md", ""},
        {".bashrc", ".bashrc"},
        {"a  b.tar.gz", "a-b.tar.gz"},
        {"\u00a0caf\u00e9 au lait\u3000.md", "caf\u00e9-au-lait.md"},
        {"notes.a b", "notes.a b"},
    };
    for (const auto& [name, expected] : cases) {
        auto cleaned = sanitize_file_name(name);
        EXPECT_TRUE(cleaned.ok()) << name << ": " << cleaned.error();
        if (!cleaned.ok()) continue;
        EXPECT_EQ(*cleaned, expected) << name;
    }
}

// These names are refused instead of cleaned. " .. " shows that outer spaces are removed before
// the check for dot names, and the name with a zero byte needs its explicit length to reach the
// function whole.
TEST(SanitizeFileName, RefusesSeparatorsControlsAndDotNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b.txt", "A file name cannot contain \"/\" or \"\\\"."},
        {"a\\b.txt", "A file name cannot contain \"/\" or \"\\\"."},
        {std::string("a\0b", 3), "A file name cannot contain control characters."},
        {"a\tb", "A file name cannot contain control characters."},
        {"x\u0085.md", "A file name cannot contain control characters."},
        {".", "A file name cannot be \".\" or \"..\"."},
        {" .. ", "A file name cannot be \".\" or \"..\"."},
        {"\u202Etxt.exe", "A file name cannot contain characters that change the direction of text."},
        {"a\u202Ab.md", "A file name cannot contain characters that change the direction of text."},
        {"notes\u2066.md\u2069", "A file name cannot contain characters that change the direction of text."},
        {"\u2069", "A file name cannot contain characters that change the direction of text."},
    };
    for (const auto& [name, message] : cases) {
        auto cleaned = sanitize_file_name(name);
        EXPECT_FALSE(cleaned.ok()) << name;
        if (cleaned.ok()) continue;
        EXPECT_EQ(cleaned.error(), message) << name;
    }
}

TEST(UniqueFilePath, NumbersTakenNamesAndCountsUnreadableOnesAsTaken) {
    TempHome home;
    const auto folder = home.home();
    for (const char* taken : {"notes.md", "notes-2.md", "Makefile", ".env"}) home.write_file(taken);
    // Numbering starts at 2, and notes-2.md is taken as well, so the result is notes-3.md.
    EXPECT_EQ(*unique_file_path(folder, "notes.md"), folder / "notes-3.md");
    EXPECT_EQ(*unique_file_path(folder, "Makefile"), folder / "Makefile-2");
    // The name has an empty stem before its dot, so the number lands in front: "-2.env".
    EXPECT_EQ(*unique_file_path(folder, ".env"), folder / "-2.env");
    // The third argument is a path that counts as free although it exists, so a file can keep its
    // own name.
    EXPECT_EQ(*unique_file_path(folder, "notes.md", folder / "notes.md"), folder / "notes.md");
    EXPECT_EQ(*unique_file_path(folder, "fresh.md"), folder / "fresh.md");

    // A dangling link is something that a new file must not replace.
    ASSERT_EQ(::symlink("/nonexistent/target", (folder / "link.md").c_str()), 0);
    // The link counts as taken even though its target does not exist.
    EXPECT_EQ(*unique_file_path(folder, "link.md"), folder / "link-2.md");

    // Inside a regular file nothing can be examined: every candidate is taken, and it gives up.
    const auto not_a_folder = home.write_file("plain-file");
    auto none = unique_file_path(not_a_folder, "a.txt");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "Could not find a free file name for a.txt after 10,000 attempts.");
}

TEST(UniqueFilePath, RefusesANameTheFileSystemCannotHold) {
    TempHome home;
    const auto folder = home.home();
    const std::string longest = std::string(252, 'a') + ".md";  // 255 bytes
    // Exactly 255 bytes still fit, so the limit itself is allowed.
    EXPECT_EQ(*unique_file_path(folder, longest), folder / longest);
    home.write_file(longest);
    // Taken: its numbered variant would be 257 bytes.
    EXPECT_EQ(unique_file_path(folder, longest).error(), "File name is too long.");
    // This name is free but has 303 bytes, so length is refused even when no number has to be
    // added.
    EXPECT_EQ(unique_file_path(folder, std::string(300, 'b') + ".md").error(), "File name is too long.");
}

}  // namespace
}  // namespace vornalith::testing

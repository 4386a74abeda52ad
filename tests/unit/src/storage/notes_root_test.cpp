/*
 * Checks which folder may hold the notes, both when it comes from the stored setting and when the
 * user picks it. Resolving answers a path without creating it, ensuring inspects the folder and
 * can create it, and choosing validates a folder and then stores it. The tests mostly write the
 * setting directly and compare the full refusal, since the wording tells the user what to do.
 */
#include <gtest/gtest.h>

#include "storage/notes_root.h"
#include "storage/settings.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

namespace fs = std::filesystem;

class NotesRoot : public testing::AppTest {
protected:
    // The setting is written straight to the store, without the place rule, so that unusable
    // folders can be configured too. write_setting returns an error or nothing, hence the
    // ASSERT_FALSE.
    void configure(const fs::path& root) { ASSERT_FALSE(write_setting(*storage_, "notes_root", root.string())); }
    // An unexpected success is reported here and gives an empty string, which then fails the
    // caller's comparison as well.
    std::string refusal(bool create = false) {
        auto root = ensure_notes_root(*storage_, home_.paths(), create);
        EXPECT_FALSE(root) << root->string();
        return root ? "" : root.error();
    }
};

TEST_F(NotesRoot, DefaultIsVornalithInDocumentsAndCommandsTouchNoDisk) {
    const std::string expected = (home_.home() / "Documents" / "Vornalith").string();
    EXPECT_EQ(value_of("resolve_notes_root"), expected);
    EXPECT_EQ(value_of("resolve_default_notes_root"), expected);
    EXPECT_FALSE(fs::exists(expected));

    configure(home_.root() / "elsewhere");
    EXPECT_EQ(value_of("resolve_notes_root"), (home_.root() / "elsewhere").string());
    EXPECT_EQ(value_of("resolve_default_notes_root"), expected);
    EXPECT_TRUE(value_of("reset_notes_root").is_null());
    // The second reset finds no stored value to remove and must succeed all the same.
    EXPECT_TRUE(value_of("reset_notes_root").is_null());
    EXPECT_EQ(value_of("resolve_notes_root"), expected);
}

TEST_F(NotesRoot, EnsureCreatesOnlyWhenAsked) {
    const fs::path root = home_.home() / "Documents" / "Vornalith";
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(refusal().rfind("Cannot inspect notes directory: ", 0), 0u);
    auto created = ensure_notes_root(*storage_, home_.paths(), true);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(*created, root);
    EXPECT_TRUE(fs::is_directory(root));
}

TEST_F(NotesRoot, RefusedFolders) {
    const fs::path real = home_.home() / "real";
    fs::create_directories(real);
    fs::create_symlink(real, home_.home() / "linked");
    fs::create_symlink(home_.home(), home_.root() / "home-link");

    // The path "real/.." is spelled differently but leads back to the home folder, so it gets the
    // same refusal. The filesystem root contains the home folder too, yet it is answered with its
    // own sentence.
    const std::pair<fs::path, const char*> cases[] = {
        {"notes", "Configured notes root must be an absolute path."},
        {"/", "Notes root cannot be a filesystem root."},
        {home_.home(), "Notes root cannot be the user profile directory."},
        {home_.home() / "real" / "..", "Notes root cannot be the user profile directory."},
        {home_.root(), "Notes root cannot be a folder that contains the user profile directory."},
    };
    for (const auto& [root, message] : cases) {
        configure(root);
        EXPECT_EQ(refusal(), message) << root;
    }
}

// Every save of a jotta meets this refusal: it names the folder and what to do about it.
TEST_F(NotesRoot, ALinkOrAFileIsRefusedNamingTheFolderAndTheWayOut) {
    fs::create_directories(home_.home() / "real");
    fs::create_symlink(home_.home() / "real", home_.home() / "linked");
    home_.write_file("plain-file");
    const std::pair<const char*, const char*> cases[] = {
        {"linked", " is a symbolic link; put the folder it points to in its place"},
        {"plain-file", " is not a folder; move that file away"},
    };
    for (const auto& [name, what] : cases) {
        configure(home_.home() / name);
        // Permission to create must not change the answer: whatever already stands at that path is
        // refused either way.
        for (bool create : {false, true}) {
            const std::string message = refusal(create);
            // The message has three parts: this start with the configured path, the reason from
            // the table, and the Save As advice at the end.
            const std::string start = "Notes root must be a non-symlink directory: " + (home_.home() / name).string();
            EXPECT_TRUE(message.starts_with(start + what)) << message;
            EXPECT_TRUE(message.ends_with(", or keep the text elsewhere with Save As.")) << message;
        }
    }
}

// Only the last component may not be a link. Here "notes" is a real directory and the link is its
// parent, so the folder is accepted and the answer has the link resolved.
TEST_F(NotesRoot, ARootBelowALinkedParentIsAnsweredCanonically) {
    fs::create_directories(home_.home() / "real" / "notes");
    fs::create_symlink(home_.home() / "real", home_.home() / "linked");
    configure(home_.home() / "linked" / "notes");
    auto root = ensure_notes_root(*storage_, home_.paths(), false);
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ(*root, home_.home() / "real" / "notes");
}

// The configured folder and a picked one pass the same place rule, with the home folder of the
// program's paths (never the process's $HOME); only the wording for the home folder differs.
TEST_F(NotesRoot, PickedAndConfiguredFoldersPassOnePlaceRuleOnTheProgramsHome) {
    const fs::path home = home_.home();
    // If the process had the same home as the test's paths, a lookup through $HOME would pass
    // unnoticed. An unset variable counts as an empty path, which differs as well.
    ASSERT_NE(std::getenv("HOME") ? fs::path(std::getenv("HOME")) : fs::path(), home);
    // Validation takes the picked folder as an argument, so these three calls need no stored
    // setting.
    EXPECT_EQ(validate_chosen_notes_root(home, home_.paths()).error(),
              "Notes root cannot be your home directory itself; choose a subfolder.");
    EXPECT_EQ(validate_chosen_notes_root(home_.root(), home_.paths()).error(),
              "Notes root cannot be a folder that contains the user profile directory.");
    EXPECT_EQ(validate_chosen_notes_root("/", home_.paths()).error(), "Notes root cannot be a filesystem root.");
    configure(home);
    EXPECT_EQ(refusal(), "Notes root cannot be the user profile directory.");
    configure(home_.root());
    EXPECT_EQ(refusal(), "Notes root cannot be a folder that contains the user profile directory.");

    // A new folder in an existing one is fine, and only choosing stores it.
    auto stored = choose_notes_root(*storage_, home_.paths(), home / "notes");
    EXPECT_EQ(stored.error(), "Cannot resolve selected notes folder: No such file or directory");
    fs::create_directories(home / "notes");
    // The trailing "." is dropped before storing, so the setting holds the plain path of the
    // folder.
    stored = choose_notes_root(*storage_, home_.paths(), home / "notes" / ".");
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, (home / "notes").string());
    EXPECT_EQ(value_of("resolve_notes_root"), (home / "notes").string());
}

}  // namespace
}  // namespace vornalith

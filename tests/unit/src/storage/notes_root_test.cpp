#include <gtest/gtest.h>

#include "storage/notes_root.h"
#include "storage/settings.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

namespace fs = std::filesystem;

class NotesRoot : public testing::AppTest {
protected:
    void configure(const fs::path& root) { ASSERT_FALSE(write_setting(*storage_, "notes_root", root.string())); }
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
    EXPECT_TRUE(value_of("reset_notes_root").is_null());
    EXPECT_EQ(value_of("resolve_notes_root"), expected);
}

TEST_F(NotesRoot, EnsureCreatesOnlyWhenAsked) {
    const fs::path root = home_.home() / "Documents" / "Vornalith";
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

    const std::pair<fs::path, const char*> cases[] = {
        {"notes", "Configured notes root must be an absolute path."},
        {home_.home() / "linked", "Notes root must be a non-symlink directory."},
        {"/", "Notes root cannot be a filesystem root."},
        {home_.home(), "Notes root cannot be the user profile directory."},
        {home_.home() / "real" / "..", "Notes root cannot be the user profile directory."},
        {home_.root(), "Notes root cannot be a folder that contains the user profile directory."},
    };
    for (const auto& [root, message] : cases) {
        configure(root);
        EXPECT_EQ(refusal(), message) << root;
    }
    home_.write_file("plain-file");
    configure(home_.home() / "plain-file");
    EXPECT_EQ(refusal(), "Notes root must be a non-symlink directory.");
}

TEST_F(NotesRoot, ARootBelowALinkedParentIsAnsweredCanonically) {
    fs::create_directories(home_.home() / "real" / "notes");
    fs::create_symlink(home_.home() / "real", home_.home() / "linked");
    configure(home_.home() / "linked" / "notes");
    auto root = ensure_notes_root(*storage_, home_.paths(), false);
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ(*root, home_.home() / "real" / "notes");
}

TEST(PathRules, NormalizeResolvesDotsLexically) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/../../../c", "/c"}, {"/a//b/", "/a/b"}, {"/a/./b/.", "/a/b"}, {"/", "/"}, {"//x", "/x"},
    };
    for (const auto& [input, expected] : cases) {
        auto normalized = normalize_absolute_path(input);
        ASSERT_TRUE(normalized) << input;
        EXPECT_EQ(normalized->native(), expected) << input;
    }
    EXPECT_EQ(normalize_absolute_path("a/b").error(), "Tracked file path must be absolute.");
    EXPECT_EQ(normalize_absolute_path("").error(), "Tracked file path must be absolute.");
    EXPECT_EQ(normalize_absolute_path(std::string("/a\0/b", 5)).error(),
              "Tracked file path contains an invalid character.");
}

TEST(PathRules, KeysAreTheExactBytesOfTheNormalisedPath) {
    EXPECT_EQ(*make_path_key("/d/./x//y/"), "/d/x/y");
    EXPECT_NE(*make_path_key("/d/x\\y"), *make_path_key("/d/x/y"));
    // Two names that differ only in invalid bytes stay two keys.
    EXPECT_NE(*make_path_key("/d/\xff"), *make_path_key("/d/\xfe"));
    EXPECT_EQ(*make_path_key("/d/\xff"), "/d/\xff");
}

TEST(PathRules, InsideTheRootIsDecidedOnWholeComponents) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/home/u/Notes/a.md", "/home/u/Notes", true},
        {"/home/u/Notes/sub/a.md", "/home/u/Notes/", true},
        {"/home/u/Notes", "/home/u/Notes", true},
        {"/home/u/Notes2/a.md", "/home/u/Notes", false},
        {"/home/u/Notes/../x.md", "/home/u/Notes", false},
        {"/home/u", "/home/u/Notes", false},
        {"/anything", "/", true},
    };
    for (const auto& [path, root, inside] : cases) {
        auto answer = is_inside_root(path, root);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(*answer, inside) << path << " in " << root;
    }
    EXPECT_EQ(is_inside_root("relative", "/x").error(), "Tracked file path must be absolute.");
}

// The configured folder and a picked one pass the same place rule, with the home folder of the
// program's paths (never the process's $HOME); only the wording for the home folder differs.
TEST_F(NotesRoot, PickedAndConfiguredFoldersPassOnePlaceRuleOnTheProgramsHome) {
    const fs::path home = home_.home();
    ASSERT_NE(std::getenv("HOME") ? fs::path(std::getenv("HOME")) : fs::path(), home);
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
    stored = choose_notes_root(*storage_, home_.paths(), home / "notes" / ".");
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, (home / "notes").string());
    EXPECT_EQ(value_of("resolve_notes_root"), (home / "notes").string());
}

TEST(PathRules, DocumentPathMustNameARegularFileThatIsNoLink) {
    testing::TempHome home;
    const auto file = home.write_file("dir/a.txt");
    fs::create_symlink(file, home.home() / "link.txt");
    fs::create_symlink(home.home() / "dir", home.home() / "dirlink");

    EXPECT_EQ(*validate_document_path(home.home() / "dirlink" / "a.txt"), file);
    EXPECT_EQ(validate_document_path(home.home() / "link.txt").error(), "Document must be a regular, non-symlink file.");
    EXPECT_EQ(validate_document_path(home.home() / "dir").error(), "Document must be a regular, non-symlink file.");
    EXPECT_EQ(validate_document_path("dir/a.txt").error(), "Document path must be absolute.");
    EXPECT_EQ(validate_document_path(std::string("/tmp\0/x", 7)).error(), "Document path contains an invalid character.");
    EXPECT_EQ(validate_document_path(home.home() / "missing").error(), "Cannot inspect document: No such file or directory");
    EXPECT_EQ(validate_document_path("/" + std::string(40'000, 'a')).error(), "Cannot inspect document: File name too long");
}

TEST(PathRules, PathEqualityIgnoresSpellingButKeepsDotDot) {
    EXPECT_TRUE(paths_equal("/a//b/", "/a/./b"));
    EXPECT_EQ(PathHash{}("/a//b/"), PathHash{}("/a/./b"));
    EXPECT_FALSE(paths_equal("/a/../b", "/b"));
    EXPECT_FALSE(paths_equal("/a", "a"));
}

}  // namespace
}  // namespace vornalith

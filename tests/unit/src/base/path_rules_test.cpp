/*
 * Checks the path rules in two groups. Normalising, keys, equality and the test for being inside a
 * root work on the text of a path, while validating a document path looks at real files in a
 * temporary home. Failures come back as message texts, which the tests compare word for word.
 */
#include <gtest/gtest.h>

#include "base/path_rules.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

namespace fs = std::filesystem;

TEST(PathRules, NormalizeResolvesDotsLexically) {
    // In the first case two ".." undo "b" and "a", and the third stays at the root, leaving "/c".
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/../../../c", "/c"}, {"/a//b/", "/a/b"}, {"/a/./b/.", "/a/b"}, {"/", "/"}, {"//x", "/x"},
    };
    for (const auto& [input, expected] : cases) {
        auto normalized = normalize_absolute_path(input);
        EXPECT_TRUE(normalized) << input;
        if (!normalized) continue;
        EXPECT_EQ(normalized->native(), expected) << input;
    }
    EXPECT_EQ(normalize_absolute_path("a/b").error(), "Tracked file path must be absolute.");
    EXPECT_EQ(normalize_absolute_path("").error(), "Tracked file path must be absolute.");
    // The length of 5 keeps the zero byte in the path; a system call would stop there and see just
    // "/a".
    EXPECT_EQ(normalize_absolute_path(std::string("/a\0/b", 5)).error(),
              "Tracked file path contains an invalid character.");
}

TEST(PathRules, KeysAreTheExactBytesOfTheNormalisedPath) {
    EXPECT_EQ(*make_path_key("/d/./x//y/"), "/d/x/y");
    // A backslash is an ordinary byte in a Linux file name, so these are two different files.
    EXPECT_NE(*make_path_key("/d/x\\y"), *make_path_key("/d/x/y"));
    // Two names that differ only in invalid bytes stay two keys.
    EXPECT_NE(*make_path_key("/d/\xff"), *make_path_key("/d/\xfe"));
    EXPECT_EQ(*make_path_key("/d/\xff"), "/d/\xff");
}

TEST(PathRules, InsideTheRootIsDecidedOnWholeComponents) {
    // "Notes2" begins with the text "Notes" but is another component, so it is outside.
    // "Notes/../x.md" is resolved to "/home/u/x.md" before the comparison. The root counts as
    // inside itself.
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
        EXPECT_TRUE(answer) << path;
        if (!answer) continue;
        EXPECT_EQ(*answer, inside) << path << " in " << root;
    }
    EXPECT_EQ(is_inside_root("relative", "/x").error(), "Tracked file path must be absolute.");
}

TEST(PathRules, DocumentPathMustNameARegularFileThatIsNoLink) {
    testing::TempHome home;
    const auto file = home.write_file("dir/a.txt");
    fs::create_symlink(file, home.home() / "link.txt");
    fs::create_symlink(home.home() / "dir", home.home() / "dirlink");

    // A link among the parent folders is followed, and the answer is the real path; a link as the
    // last component is refused, as the next check shows.
    EXPECT_EQ(*validate_document_path(home.home() / "dirlink" / "a.txt"), file);
    EXPECT_EQ(validate_document_path(home.home() / "link.txt").error(), "Document must be a regular, non-symlink file.");
    EXPECT_EQ(validate_document_path(home.home() / "dir").error(), "Document must be a regular, non-symlink file.");
    EXPECT_EQ(validate_document_path("dir/a.txt").error(), "Document path must be absolute.");
    EXPECT_EQ(validate_document_path(std::string("/tmp\0/x", 7)).error(), "Document path contains an invalid character.");
    EXPECT_EQ(validate_document_path(home.home() / "missing").error(), "Cannot inspect document: No such file or directory");
    // The name is far longer than Linux accepts, so this must come back as an error text like any
    // other failed inspection.
    EXPECT_EQ(validate_document_path("/" + std::string(40'000, 'a')).error(), "Cannot inspect document: File name too long");
}

TEST(PathRules, PathEqualityIgnoresSpellingButKeepsDotDot) {
    EXPECT_TRUE(paths_equal("/a//b/", "/a/./b"));
    // Paths that compare equal must also hash equally, or a hashed container would miss an entry
    // spelled another way.
    EXPECT_EQ(PathHash{}("/a//b/"), PathHash{}("/a/./b"));
    // If "/a" is a link, "/a/../b" can lead somewhere other than "/b", so equality does not
    // resolve "..".
    EXPECT_FALSE(paths_equal("/a/../b", "/b"));
    EXPECT_FALSE(paths_equal("/a", "a"));
}

}  // namespace
}  // namespace vornalith

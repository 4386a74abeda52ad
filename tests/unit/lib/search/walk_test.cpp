/*
 * Runs list_notes_files over small folder trees built on disk and checks which files it returns:
 * hidden, ignored and linked entries, ignore rules inside and outside repositories, added local
 * paths, and the sentences for cancellation and exceeded limits. Each test fills a TempDir first,
 * then points notes_root at its notes folder. The two ignore tests go through walked, which turns
 * the result into sorted relative paths; the others read the result itself, as order or error text
 * matters there.
 */
#include "search/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

using namespace vornalith::search;
using search_test::TempDir;

namespace {

// Expects root to lie inside dir, since the prefix cut from each path is dir's own. A failed walk
// is recorded as a test failure and yields an empty list, so an error result is not dereferenced.
std::vector<std::string> walked(const TempDir& dir, const std::string& root, WalkLimits limits = {}) {
    CandidateSources sources;
    sources.notes_root = root;
    auto out = list_notes_files(sources, SearchCancelToken{}, limits);
    EXPECT_TRUE(out) << out.error();
    std::vector<std::string> rel;
    if (!out) return rel;
    // The extra 1 also drops the slash after the folder, leaving notes/a.md.
    for (const auto& p : *out) rel.push_back(p.substr(dir.str().size() + 1));
    std::sort(rel.begin(), rel.end());
    return rel;
}

}  // namespace

TEST(SearchWalk, HiddenIgnoredAndLinkedEntriesAreLeftOut) {
    TempDir dir;
    dir.write("notes/a.md", "a");
    dir.write("notes/.hidden.md", "h");
    dir.write("notes/.cache/x.md", "x");
    dir.write("notes/sub/b.txt", "b");
    dir.write("notes/sub/skip.log", "s");
    dir.write("notes/sub/keep.log", "k");
    // The later negation wins over *.log, so keep.log survives while skip.log goes.
    dir.write("notes/sub/.ignore", "*.log\n!keep.log\n");
    dir.write("notes/build/c.md", "c");
    dir.write("notes/build2/build", "file named like the folder rule");
    dir.write("notes/.ignore", "build/\n/top.md\n");
    dir.write("notes/top.md", "t");
    dir.write("notes/deep/top.md", "anchored rule does not reach here");
    dir.write("notes/parent-ignored.tmp", "p");
    dir.write(".ignore", "*.tmp\n");  // a parent's .ignore applies
    dir.write("elsewhere/e.md", "e");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "notes/linked");
    std::filesystem::create_symlink(dir.path() / "elsewhere/e.md", dir.path() / "notes/e-link.md");
    EXPECT_EQ(walked(dir, dir.str() + "/notes"),
              (std::vector<std::string>{"notes/a.md", "notes/build2/build", "notes/deep/top.md", "notes/sub/b.txt",
                                        "notes/sub/keep.log"}));
}

TEST(SearchWalk, GitIgnoreAppliesOnlyInsideRepositories) {
    TempDir dir;
    dir.write("notes/plain/.gitignore", "*.md\n");
    dir.write("notes/plain/a.md", "outside any repository the .gitignore does nothing");
    dir.write("notes/repo/.gitignore", "*.secret\nout/\n");
    dir.write("notes/repo/a.md", "a");
    dir.write("notes/repo/b.secret", "b");
    dir.write("notes/repo/out/c.md", "c");
    dir.write("notes/repo/excluded.md", "e");
    dir.write("notes/jj/.gitignore", "*.tmp\n");
    // A .jj folder marks a repository too, so x.tmp is dropped without any .git.
    dir.write("notes/jj/.jj/repo", "");
    dir.write("notes/jj/x.tmp", "x");
    dir.write("notes/jj/y.md", "y");
    ASSERT_EQ(std::system(("git init -q " + dir.str() + "/notes/repo").c_str()), 0);
    // Written after git init because that may put its own exclude file here, which this write
    // replaces.
    dir.write("notes/repo/.git/info/exclude", "excluded.md\n");
    EXPECT_EQ(walked(dir, dir.str() + "/notes"),
              (std::vector<std::string>{"notes/jj/y.md", "notes/plain/a.md", "notes/repo/a.md"}));
}

TEST(SearchWalk, LocalPathsFollowWalkedFilesAndMissingRootIsNoWalk) {
    TempDir dir;
    dir.write("notes/a.md", "a");
    CandidateSources sources{{"/x/local.txt", "/x/local.txt"}, dir.str() + "/notes"};
    auto out = list_notes_files(sources, SearchCancelToken{});
    ASSERT_TRUE(out);
    // Walked files come first; the local path given twice stays twice.
    EXPECT_EQ(*out, (std::vector<std::string>{dir.str() + "/notes/a.md", "/x/local.txt", "/x/local.txt"}));
    sources.notes_root = dir.str() + "/gone";
    out = list_notes_files(sources, SearchCancelToken{});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 2u);
}

TEST(SearchWalk, CancellationAndBounds) {
    TempDir dir;
    dir.write("notes/a/b/c/d.md", "d");
    dir.write("notes/e.md", "e");
    dir.write("notes/f.md", "f");
    CandidateSources sources{{}, dir.str() + "/notes"};
    SearchCancelToken token;
    token.cancel();
    EXPECT_EQ(list_notes_files(sources, token).error(), "Search cancelled.");
    EXPECT_EQ(list_notes_files(sources, SearchCancelToken{}, {.max_files = 2}).error(),
              "Search stopped: the notes folder holds more than 2 files.");
    EXPECT_EQ(list_notes_files(sources, SearchCancelToken{}, {.max_depth = 2}).error(),
              "Search stopped: the notes folder is nested more than 2 folders deep.");
    // Exactly at both limits: three files, and d.md three folders below the root.
    EXPECT_TRUE(list_notes_files(sources, SearchCancelToken{}, {.max_files = 3, .max_depth = 3}));
}

/*
 * Runs search_library against real files in a temporary folder, while a fake store supplies the
 * tracked rows, the notes folder, the file keys and a fixed clock. Candidates come from both the
 * rows and a walk of the notes folder, and the tests check which are kept, in what order, and with
 * which values. A test changes the fake's fields between searches to steer the next one. Most
 * results are reduced to name and match count, so one comparison covers both ranking and content
 * hits.
 */
#include "search/library.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

using namespace vornalith::search;
using vornalith::Failure;
using vornalith::Result;
using search_test::TempDir;

namespace {

// The callbacks capture this object by pointer, so it has to outlive the LibraryStore it hands
// out. They read the fields when called, which is why a test can change them between searches.
struct FakeStore {
    std::vector<TrackedFile> tracked;
    std::string notes_root;
    std::string unkeyable = {};  // a path whose key cannot be made
    int listings = 0;

    LibraryStore store() {
        return {
            [this] {
                // Counting the calls lets a test prove that a search ended before it asked for the
                // tracked files.
                ++listings;
                return tracked;
            },
            [this] { return notes_root; },
            [this](const std::string& p) -> Result<std::string> {
                // A key is simply the path itself, and the two failures let tests check that an
                // error from here reaches the caller word for word.
                if (p.empty() || p.front() != '/') return Failure{"Tracked file path must be absolute."};
                if (p == unkeyable) return Failure{"No key for " + p};
                return p;
            },
            [] { return std::int64_t{1'700'000'000'000}; },
        };
    }
};

LibraryRequest req(const char* query, const char* mode, std::size_t limit = 80, QueryFlags flags = {}) {
    LibraryRequest r;
    r.query = query;
    r.filter_mode = mode;
    r.limit = limit;
    r.flags = flags;
    return r;
}

// Each row becomes "name:count" in result order. A failed search is reported as a test failure and
// gives an empty list.
std::vector<std::string> names(const Result<std::vector<SearchResultRow>>& out) {
    EXPECT_TRUE(out) << out.error();
    std::vector<std::string> n;
    if (out) {
        for (const auto& r : *out) n.push_back(r.file_name + ":" + std::to_string(r.match_count));
    }
    return n;
}

}  // namespace

TEST(SearchLibrary, FilterModes) {
    TempDir dir;
    dir.write("notes/plan.md", "nothing here\n");
    dir.write("notes/ideas.md", "the plan is here\n");
    const auto local = dir.write("elsewhere/plan-local.txt", "plan plan\n");
    const auto tracked_jotta = dir.str() + "/notes/plan.md";
    // One tracked file lies outside the notes folder and the other inside it. The second is
    // therefore found twice, as a row and by the walk, yet may appear only once in the results.
    FakeStore fake{{{local, "local", 10, {}, {}}, {tracked_jotta, "jottas", 13, {}, {}}}, dir.str() + "/notes"};
    auto run = [&](const char* mode, const char* query = "plan") {
        return names(search_library(req(query, mode), fake.store(), SearchCancelToken{}));
    };
    // "plan.md" leads with no content hits because its name fits the query best, and "ideas.md" is
    // there for its content alone. "plan plan" counts as 2, so hits are counted and not lines.
    EXPECT_EQ(run("unified"), (std::vector<std::string>{"plan.md:0", "plan-local.txt:2", "ideas.md:1"}));
    // "local": the tracked jotta still matches by name, but no notes-folder content is read.
    EXPECT_EQ(run("local"), (std::vector<std::string>{"plan.md:0", "plan-local.txt:2"}));
    // The local file keeps its place through its name, but its content is not read, so its count
    // falls from 2 to 0.
    EXPECT_EQ(run("jottas"), (std::vector<std::string>{"plan.md:0", "plan-local.txt:0", "ideas.md:1"}));
    // Mode names are case-sensitive. An unknown or empty mode reads no content at all, which
    // leaves the name matches and drops "ideas.md".
    EXPECT_EQ(run("Local"), (std::vector<std::string>{"plan.md:0", "plan-local.txt:0"}));
    EXPECT_EQ(run(""), (std::vector<std::string>{"plan.md:0", "plan-local.txt:0"}));
    // A glob runs no content pass.
    EXPECT_EQ(run("unified", "*.md"), (std::vector<std::string>{"ideas.md:0", "plan.md:0"}));
}

TEST(SearchLibrary, EmptyQueryTouchesNothingAndLimitCuts) {
    TempDir dir;
    FakeStore fake{{}, dir.str() + "/notes"};
    for (int i = 0; i < 5; ++i) dir.write("notes/n" + std::to_string(i) + ".md", "word\n");
    EXPECT_TRUE(names(search_library(req("   ", "unified"), fake.store(), SearchCancelToken{})).empty());
    // A query of spaces returns before the store is asked for anything.
    EXPECT_EQ(fake.listings, 0);
    EXPECT_EQ(names(search_library(req("word", "unified", 3), fake.store(), SearchCancelToken{})).size(), 3u);
}

TEST(SearchLibrary, CandidatesFromRowsAndDisk) {
    TempDir dir;
    dir.write("notes/.archive/archive.md", "");  // hidden folder: not walked
    const auto file = dir.write("notes/archive.tar.gz", "");
    // The row points to a file that is not on disk, with size 42, app time 1000 and disk time
    // 2000. The query has two words and each file name holds only one of them, so one matching
    // word is enough.
    FakeStore fake{{{dir.str() + "/gone/report.", "local", 42, 1000, 2000}}, dir.str() + "/notes"};
    auto out = search_library(req("archive report", "unified"), fake.store(), SearchCancelToken{});
    ASSERT_TRUE(out) << out.error();
    // A third row would mean the walk had gone into the hidden folder, whose file name also
    // contains "archive".
    ASSERT_EQ(out->size(), 2u);
    for (const auto& row : *out) {
        if (row.file_name == "report.") {
            EXPECT_FALSE(row.extension);  // a name ending in a dot has none
            EXPECT_EQ(row.size_bytes, 42u);  // a missing file keeps its row's values
            EXPECT_EQ(row.file_modified_disk_at, 2000);
            EXPECT_EQ(row.file_modified_app_at, 1000);
            EXPECT_EQ(row.source, "local");
        } else {
            // This file is known only from the walk, so size and disk time come from the file
            // itself, its source is "jottas" and it has no app time. The extension is what follows
            // the last dot, "gz" and not "tar.gz".
            EXPECT_EQ(row.path, file);
            EXPECT_EQ(row.extension, "gz");
            EXPECT_EQ(row.size_bytes, 0u);
            EXPECT_EQ(row.source, "jottas");
            EXPECT_FALSE(row.file_modified_app_at);
            EXPECT_TRUE(row.file_modified_disk_at);
        }
    }
}

TEST(SearchLibrary, ErrorsEndTheSearch) {
    TempDir dir;
    dir.write("notes/a.md", "a\n");
    FakeStore fake{{{"relative/path.md", "local", {}, {}, {}}}, dir.str() + "/notes"};
    EXPECT_EQ(search_library(req("a", "unified"), fake.store(), SearchCancelToken{}).error(),
              "Tracked file path must be absolute.");
    // Without rows, the next key failure can only come from a file found by the walk.
    fake.tracked.clear();
    // A listed file without a key ends it too, whether or not its content matched.
    fake.unkeyable = dir.str() + "/notes/a.md";
    for (const char* query : {"a", "zzz", "*.md"}) {
        EXPECT_EQ(search_library(req(query, "unified"), fake.store(), SearchCancelToken{}).error(),
                  "No key for " + fake.unkeyable)
            << query;
    }
    // The key failure is switched off again so that it cannot hide the errors checked next.
    fake.unkeyable.clear();
    SearchCancelToken token;
    token.cancel();
    EXPECT_EQ(search_library(req("a", "unified"), fake.store(), token).error(), "Search cancelled.");
    EXPECT_EQ(search_library(req("(", "unified", 80, {.use_regex = true}), fake.store(), SearchCancelToken{})
                  .error().rfind("Invalid regex pattern: ", 0),
              0u);
    // The walk's bound ends the search while files are being read.
    for (int i = 0; i < 40; ++i) dir.write("notes/n" + std::to_string(i) + ".md", "a\n");
    auto bounded = req("a", "unified");
    bounded.walk.max_files = 20;
    EXPECT_EQ(search_library(bounded, fake.store(), SearchCancelToken{}).error(),
              "Search stopped: the notes folder holds more than 20 files.");
    // Without any candidate an invalid pattern is no error.
    FakeStore empty{{}, dir.str() + "/nowhere"};
    auto out = search_library(req("(", "unified", 80, {.use_regex = true}), empty.store(), SearchCancelToken{});
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(out->empty());
}

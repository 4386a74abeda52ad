/*
 * Checks that searching through a FileTextCache gives the same answers as reading the files, and
 * that the cache keeps within its size. The helpers run a search with or without a cache and
 * reduce the result to one file's count. Files are rewritten, replaced or renamed between searches
 * that share a cache, so a stale entry would show as a wrong count. Tests that want fresh files to
 * be kept pass a minimum age of zero; with the default age a file just written is not kept.
 */
#include "search/file_cache.h"
#include "search/content.h"
#include "search/query.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "temp_dir.h"

using namespace vornalith::search;
using vornalith::Result;
using search_test::TempDir;

namespace {

Result<std::string> identity_key(const std::string& p) { return p; }

// A null cache gives the plain search that cached results are compared with.
ContentHitMap search(const std::vector<std::string>& paths, const char* query, FileTextCache* cache,
                     QueryFlags flags = {}, bool keep_lines = true) {
    auto out = search_file_contents(paths, build_search_query(query, flags), SearchCancelToken{}, identity_key,
                                    {.keep_lines = keep_lines, .cache = cache});
    EXPECT_TRUE(out) << out.error();
    return out ? *out : ContentHitMap{};
}

// Gives 0 for a file without an entry, so that "no match" can be compared as a number.
std::uint64_t count(const ContentHitMap& hits, const std::string& path) {
    auto it = hits.find(path);
    return it == hits.end() ? 0 : it->second.match_count;
}

// The result of stat is not checked; for a path that cannot be read the zeroed struct gives time
// 0.
struct timespec mtime_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

// Past the file system's timestamp granularity, so that a rewrite gets a new change time.
void next_tick() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

}  // namespace

TEST(SearchFileCache, ChangedFileIsSearchedAnew) {
    TempDir dir;
    // One mebibyte and no minimum age: the files here are small enough to stay, and are kept from
    // the first search on.
    FileTextCache cache(1 << 20, std::chrono::milliseconds(0));
    const auto f = dir.write("a.txt", "alpha one\n");
    EXPECT_EQ(count(search({f}, "alpha", &cache), f), 1u);
    EXPECT_GT(cache.bytes(), 0u);
    // Same file, same question, with the text now in the cache.
    EXPECT_EQ(count(search({f}, "alpha", &cache), f), 1u);

    // Same size, its modification time put back: the change time still tells.
    const auto before = mtime_of(f);
    // Without the pause the rewrite could get the same change time as the first write, and nothing
    // would tell the two apart.
    next_tick();
    // Ten bytes, as before, so the size gives nothing away.
    dir.write("a.txt", "bravo one\n");
    // Access time first, then modification time. utimensat cannot set the change time; it moves
    // that to the present.
    const struct timespec times[2] = {before, before};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    EXPECT_EQ(count(search({f}, "alpha", &cache), f), 0u);
    EXPECT_EQ(count(search({f}, "bravo", &cache), f), 1u);

    // Another size; then another file renamed over it.
    next_tick();
    dir.write("a.txt", "bravo bravo\n");
    EXPECT_EQ(count(search({f}, "bravo", &cache), f), 2u);
    const auto g = dir.write("b.txt", "charlie\n");
    next_tick();
    // The path stays but now names another file, whose content must be the one searched.
    std::filesystem::rename(g, f);
    EXPECT_EQ(count(search({f}, "bravo", &cache), f), 0u);
    EXPECT_EQ(count(search({f}, "charlie", &cache), f), 1u);

    // A link put in its place is not searched, as without the cache.
    std::filesystem::remove(f);
    // The target does hold the word, so a count of 0 shows that the link was not followed and that
    // the old entry did not answer.
    std::filesystem::create_symlink(dir.write("c.txt", "charlie\n"), f);
    EXPECT_EQ(count(search({f}, "charlie", &cache), f), 0u);
}

TEST(SearchFileCache, RecentlyChangedFilesAreNotKept) {
    // A second write within the timestamp granularity would leave the times as they were.
    TempDir dir;
    // Leaves out the minimum age to get the default one.
    FileTextCache cache(1 << 20);
    const auto f = dir.write("a.txt", "alpha\n");
    EXPECT_EQ(count(search({f}, "alpha", &cache), f), 1u);
    // The search above still found its match: not being kept affects the cache, not the answer.
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(SearchFileCache, StaysWithinItsBoundAndAnswersAsWithout) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        std::string text;
        for (int line = 0; line < 40; ++line) {
            // File i has the phrase on each line whose number divides by i + 2: 20 lines in the
            // first file, 4 in the last. The files thus differ in their counts, and a mix-up
            // between them would show.
            text += "line " + std::to_string(line) + (line % (i + 2) == 0 ? " Budget meeting" : " nothing") + "\n";
        }
        paths.push_back(dir.write("n" + std::to_string(i) + ".txt", text));
    }
    paths.push_back(dir.write("kelvin.txt", "5 \u212A budget\n"));  // folds to k for the engine only
    // The length is given because the text is full of NULs: 2 bytes of mark and 7 units of 2 bytes
    // make 16. The mark is a literal of its own, or the b would be read as part of the hex escape.
    paths.push_back(dir.write("utf16.txt", std::string("\xFF\xFE" "b\0u\0d\0g\0e\0t\0\n\0", 16)));
    // The twelve generated files hold over 7 KB together, so they cannot all be kept and some must
    // be read again.
    const std::size_t bound = 4 * 1024;  // a few of the files
    FileTextCache cache(bound, std::chrono::milliseconds(0));
    struct Case {
        const char* query;
        QueryFlags flags;
    };
    const Case cases[] = {
        {"budget", {}},
        {"BUDGET", {.case_sensitive = true}},  // counts kept for the caseless term must not serve
        {"Budget meeting", {.case_sensitive = true}},
        {"budget k", {.whole_word = true}},
        {"budg.t", {.use_regex = true}},
    };
    // The second round meets a cache already filled by other queries and flags.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            // Counting comes before keeping lines, so an entry left by a count-only search must
            // not cost the next one its lines.
            for (bool keep_lines : {false, true}) {
                const auto plain = search(paths, c.query, nullptr, c.flags, keep_lines);
                const auto cached = search(paths, c.query, &cache, c.flags, keep_lines);
                EXPECT_LE(cache.bytes(), bound);
                EXPECT_EQ(cached.size(), plain.size()) << c.query;
                // at() below would throw for a path missing from the cached result.
                if (cached.size() != plain.size()) continue;
                for (const auto& [path, hits] : plain) {
                    const auto& other = cached.at(path);
                    EXPECT_EQ(other.match_count, hits.match_count) << path << " / " << c.query;
                    EXPECT_EQ(other.term_frequencies, hits.term_frequencies) << path << " / " << c.query;
                    EXPECT_EQ(other.document_frequencies, hits.document_frequencies) << c.query;
                    EXPECT_EQ(other.matched_lines.size(), hits.matched_lines.size()) << path;
                    if (other.matched_lines.size() != hits.matched_lines.size()) continue;
                    for (std::size_t i = 0; i < hits.matched_lines.size(); ++i) {
                        EXPECT_EQ(other.matched_lines[i].text, hits.matched_lines[i].text);
                        EXPECT_EQ(other.matched_lines[i].line_number, hits.matched_lines[i].line_number);
                    }
                }
            }
        }
    }
    // Shows that the comparison did run with a cache in use, and not one that kept nothing.
    EXPECT_GT(cache.bytes(), 0u);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
}

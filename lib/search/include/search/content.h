// The content pass: every listed file is searched line by line for every term; matching lines are
// counted and the first 50 kept, with the term and document frequencies the content score needs.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/file_cache.h"
#include "search/records.h"
#include "text/regex.h"
#include "text/result.h"

namespace vornalith::search {

inline constexpr std::uint64_t kMaxSearchedFileBytes = 10 * 1024 * 1024;
inline constexpr std::size_t kKeptLinesPerFile = 50;
inline constexpr std::size_t kKeptLineBytes = 500;

struct FileContentHits {
    std::vector<RawMatchedLine> matched_lines;
    TermCounts term_frequencies;
    TermCounts document_frequencies;
    std::uint64_t match_count = 0;
};

using PathKeyFn = std::function<Result<std::string>(const std::string& path)>;
using ContentHitMap = std::unordered_map<std::string, FileContentHits>;

struct TermMatcher {
    std::string term;
    text::Regex regex;
};

// One matcher per term, in term order; fails with the first pattern that does not compile.
Result<std::vector<TermMatcher>> build_search_matchers(const SearchQuery& query);

// A regular-expression pattern that matches `text` literally.
std::string escape_regex(std::string_view text);

// Reads a file for searching into `out`: opened without following a final link and without
// blocking, only a regular file of at most 10 MiB. A UTF-16 byte-order mark is decoded to UTF-8, a
// UTF-8 one dropped, and invalid UTF-8 repaired with U+FFFD. False when the file is skipped.
struct FileFacts {
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified_ms;  // absent before the epoch
};
// The size and time of a file's metadata.
FileFacts facts_of(const struct ::stat& st);

// `facts` receives the size and time of a file that could be looked at, read or not.
bool read_searchable_file(const std::string& path, std::string& out, std::optional<FileFacts>* facts = nullptr);

// Per term and file: the kept lines and the count of occurrences. Lines already kept for an
// earlier term of the same file (`held`) are not kept again, and only while the file holds fewer
// than 50 lines in all.
struct ContentHitSink {
    std::string term_key;
    const std::vector<RawMatchedLine>* held = nullptr;
    std::vector<RawMatchedLine> lines;
    std::uint64_t total = 0;
    bool case_sensitive = false;
    bool use_regex = false;
    bool keep_lines = true;
};

// `line` is valid UTF-8, its terminator included.
void record_matched_line(ContentHitSink& sink, std::uint64_t line_number, std::string_view line);

// Searches one decoded text with one matcher, calling record_matched_line for every matching line.
// A user's pattern is searched under `watch`, which alone ends a slow one; false when the watch
// stopped it before the end.
bool search_text_lines(std::string_view text, const TermMatcher& matcher, ContentHitSink& sink,
                       const text::MatchWatch& watch);

// Paths handed to the content pass one by one while the walk still finds them.
class PathFeed {
public:
    PathFeed() = default;
    // A feed that is complete from the start.
    explicit PathFeed(std::vector<std::string> paths) : paths_(std::move(paths)), closed_(true) {}
    void push(std::string path);
    // No more paths come; a waiting reader wakes.
    void close();
    // Waits for the path at `index`; false when the feed closed without it.
    bool wait_for(std::size_t index, std::string& path);
    std::size_t size();
    bool closed();

private:
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<std::string> paths_;
    bool closed_ = false;
};

struct ContentPassOptions {
    // Without lines only the counts are gathered: a search ranks every file on counts and reads the
    // lines of the few it shows afterwards.
    bool keep_lines = true;
    // Receives each read file's size and time, so that the search need not look at them again.
    std::vector<std::optional<FileFacts>>* facts = nullptr;
    // The paths' keys when the caller has them (else `path_key` makes them); with a feed, filled
    // before the feed closes.
    const std::vector<std::string>* keys = nullptr;
    // Texts kept from earlier passes, and where this pass keeps what it reads; absent, every file
    // is read.
    FileTextCache* cache = nullptr;
    // How long a user's pattern may take over one file; a file it does not get through in time is
    // given up (as one that cannot be read) and the pass goes on.
    std::chrono::milliseconds regex_budget{1000};
};

// The pass over `paths` in order (a path listed twice is searched twice). Files are searched on
// several threads; results merge in list order, so the answer does not depend on the threads.
Result<ContentHitMap> search_file_contents(const std::vector<std::string>& paths, const SearchQuery& query,
                                           const SearchCancelToken& cancel, const PathKeyFn& path_key,
                                           const ContentPassOptions& options = {});
// The same over paths that are still arriving; returns once the feed is closed and searched.
Result<ContentHitMap> search_file_contents(PathFeed& feed, const SearchQuery& query, const SearchCancelToken& cancel,
                                           const PathKeyFn& path_key, const ContentPassOptions& options = {});

}  // namespace vornalith::search

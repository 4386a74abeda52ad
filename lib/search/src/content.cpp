#include "search/content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "search/query.h"
#include "text/unicode.h"
#include "words.h"

namespace vornalith::search {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::optional<std::string> decode_utf16(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 3 / 2 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_convert("UTF-8", charset, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return std::nullopt;
}

}  // namespace

std::string escape_regex(std::string_view text) {
    static constexpr std::string_view kMeta = "$()*+.?[\\]^{|}";
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (kMeta.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

Result<std::vector<TermMatcher>> build_search_matchers(const SearchQuery& query) {
    std::vector<TermMatcher> out;
    text::RegexOptions options;
    options.case_insensitive = !query.case_sensitive;
    for (const auto& term : query.terms) {
        std::string pattern;
        if (query.use_regex) {
            pattern = query.whole_word ? "\\b(?:" + term + ")\\b" : term;
        } else {
            pattern = query.whole_word ? "\\b" + escape_regex(term) + "\\b" : escape_regex(term);
        }
        std::string error;
        auto re = text::Regex::compile(pattern, options, &error);
        if (!re) {
            return Failure{(query.use_regex ? "Invalid regex pattern: " : "Failed to build search matcher: ") + error};
        }
        out.push_back({term, std::move(*re)});
    }
    return out;
}

FileFacts facts_of(const struct ::stat& st) {
    FileFacts f;
    f.size = static_cast<std::uint64_t>(st.st_size);
    if (st.st_mtim.tv_sec >= 0) {
        f.modified_ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    }
    return f;
}

namespace {

// `st` receives the opened file's metadata (before its bytes are read); false without it when the
// file could not be opened as a regular file.
bool read_searchable(const std::string& path, std::string& out, struct stat& st, bool& looked) {
    looked = false;
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (f.fd < 0) return false;
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    looked = true;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSearchedFileBytes) return false;
    // Read at most one byte past the limit: a file that grew beyond it since fstat is skipped too.
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (true) {
        if (got == out.size()) {
            if (out.size() > kMaxSearchedFileBytes) return false;
            out.resize(std::min<std::size_t>(out.size() * 2, kMaxSearchedFileBytes + 1));
        }
        const ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    const std::string_view v = out;
    if (v.starts_with("\xFF\xFE") || v.starts_with("\xFE\xFF")) {
        auto decoded = decode_utf16(v.substr(2), v[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE");
        if (!decoded) return false;
        out = std::move(*decoded);
        return true;
    }
    if (v.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
    return true;
}

}  // namespace

bool read_searchable_file(const std::string& path, std::string& out, std::optional<FileFacts>* facts) {
    struct stat st {};
    bool looked = false;
    const bool read = read_searchable(path, out, st, looked);
    if (facts && looked) *facts = facts_of(st);
    return read;
}

namespace {

bool holds_line(const std::vector<RawMatchedLine>* lines, std::uint64_t number) {
    return lines && std::any_of(lines->begin(), lines->end(),
                                [&](const RawMatchedLine& l) { return l.line_number == number; });
}

void keep_line(ContentHitSink& sink, std::uint64_t line_number, std::string_view raw, std::uint64_t occurrences) {
    sink.total += std::max<std::uint64_t>(occurrences, 1);
    if (!sink.keep_lines) return;
    const std::size_t held = sink.held ? sink.held->size() : 0;
    if (held + sink.lines.size() >= kKeptLinesPerFile) return;
    if (holds_line(&sink.lines, line_number) || holds_line(sink.held, line_number)) return;
    // Invalid bytes never make an ASCII hit, so only kept lines need repairing.
    std::string repaired;
    std::string_view line = raw;
    if (!is_valid_utf8_fast(raw)) {
        repaired = text::to_valid_utf8(raw);
        line = repaired;
    }
    std::string_view trimmed = trim_end_unicode_space(line);
    std::string stored;
    if (trimmed.size() > kKeptLineBytes) {
        stored.assign(trimmed.substr(0, text::floor_char_boundary(trimmed, kKeptLineBytes)));
        stored += kEllipsis;
    } else {
        stored.assign(trimmed);
    }
    if (sink.lines.empty()) sink.lines.reserve(kKeptLinesPerFile - held);
    sink.lines.push_back({line_number, std::move(stored)});
}

}  // namespace

void record_matched_line(ContentHitSink& sink, std::uint64_t line_number, std::string_view line) {
    std::uint64_t occurrences = 1;
    if (!sink.use_regex) {
        occurrences = sink.case_sensitive ? count_occurrences(line, sink.term_key)
                                          : count_lowered_occurrences(line, sink.term_key);
    }
    keep_line(sink, line_number, line, occurrences);
}

namespace {

bool literal_search_fits(std::string_view text) {
    // The engine folds U+212A to k, U+017F to s, and U+0130 lower-cases to "i" and a dot.
    return text.find("\xE2\x84\xAA") == std::string_view::npos && text.find("\xC5\xBF") == std::string_view::npos &&
           text.find("\xC4\xB0") == std::string_view::npos;
}

void search_literal_lines(std::string_view text, std::string_view hay, std::string_view needle, bool whole_word,
                          ContentHitSink& sink) {
    const std::size_t n = needle.size();
    if (n == 0) return;
    const char* base = hay.data();
    std::size_t cursor = 0;  // start of the line numbered `line_number`
    std::uint64_t line_number = 1;
    std::size_t pos = 0;
    while (pos + n <= hay.size()) {
        const std::size_t at = find_bytes(hay, needle, pos);
        if (at == std::string_view::npos) return;
        // Lines skipped without a hit: counted in one pass, the last one found from the end.
        if (const void* last = ::memrchr(base + cursor, '\n', at - cursor)) {
            line_number += count_byte(hay.substr(cursor, at - cursor), '\n');
            cursor = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
        }
        const void* nl = std::memchr(base + at, '\n', hay.size() - at);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : hay.size();
        // `at` is the line's first occurrence: count the rest from there, checking word bounds.
        const std::string_view line = hay.substr(0, end);
        std::uint64_t occurrences = 0;
        bool matches = !whole_word;
        for (std::size_t p = at; p != std::string_view::npos; p = find_bytes(line, needle, p + n)) {
            ++occurrences;
            matches = matches || engine_word_bounded(text, p, p + n);
        }
        // An overlapping occurrence can still stand as a whole word where the counted ones do not.
        for (std::size_t p = at + 1; !matches && (p = find_bytes(line, needle, p)) != std::string_view::npos; ++p) {
            matches = engine_word_bounded(text, p, p + n);
        }
        if (matches) {
            keep_line(sink, line_number, text.substr(cursor, std::min(end + 1, text.size()) - cursor), occurrences);
        }
        if (end >= hay.size()) return;
        pos = cursor = end + 1;
        ++line_number;
    }
}

}  // namespace

bool search_text_lines(std::string_view text, const TermMatcher& matcher, ContentHitSink& sink,
                       const text::MatchWatch& watch) {
    const char* base = text.data();
    std::size_t cursor = 0;           // start of the line numbered `line_number`
    std::uint64_t line_number = 1;
    auto line_end = [&](std::size_t from) {
        const void* nl = std::memchr(base + from, '\n', text.size() - from);
        return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : text.size();
    };
    if (sink.use_regex) {
        // A user's pattern may use anchors and look-around, so each line is its own subject.
        while (cursor < text.size()) {
            const std::size_t end = line_end(cursor);
            const auto found = matcher.regex.find_watched(text.substr(cursor, end - cursor), 0, watch);
            if (found.stopped) return false;
            if (found.span) {
                record_matched_line(sink, line_number, text.substr(cursor, std::min(end + 1, text.size()) - cursor));
            }
            cursor = end + 1;
            ++line_number;
        }
        return true;
    }
    // An escaped term holds no line break, so every match of the whole text lies within one line.
    while (cursor <= text.size()) {
        auto m = matcher.regex.find(text, cursor);
        if (!m) return true;
        for (std::size_t i = cursor; i < m->start;) {
            const void* nl = std::memchr(base + i, '\n', m->start - i);
            if (!nl) break;
            i = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
            cursor = i;
            ++line_number;
        }
        const std::size_t end = line_end(m->start);
        record_matched_line(sink, line_number, text.substr(cursor, std::min(end + 1, text.size()) - cursor));
        if (end >= text.size()) return true;
        cursor = end + 1;
        ++line_number;
    }
    return true;
}

namespace {

// Each thread's file and its folded copy, reused from file to file.
thread_local std::string t_text;
thread_local std::string t_folded;

// The text of `path` from the cache while the file is as it was read, else read; a read text goes
// to `unkept`, which the thread hands to the cache once at its end.
std::shared_ptr<const CachedText> cached_file(FileTextCache& cache, const std::string& path,
                                              std::optional<FileFacts>& facts, std::vector<FileTextCache::Read>& unkept) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (auto hit = cache.find(path, st)) {
            facts = facts_of(st);
            return hit;
        }
    }
    const auto read_at = std::chrono::system_clock::now();
    auto entry = std::make_shared<CachedText>();
    bool looked = false;
    const bool read = read_searchable(path, entry->text, st, looked);
    if (looked) facts = facts_of(st);
    if (!read) return nullptr;
    entry->ascii_foldable = literal_search_fits(entry->text);
    unkept.push_back({path, st, read_at, entry});
    return entry;
}

// One listing of one file: its lines and counts merged over the terms, and which terms matched.
struct FileResult {
    std::optional<FileFacts> facts;
    bool searched = false;
    FileContentHits hits;
    std::vector<std::uint64_t> term_totals;
};

void merge_hits(FileContentHits& into, FileContentHits& from) {
    into.match_count += from.match_count;
    for (const auto& [term, n] : from.term_frequencies) into.term_frequencies[term] += n;
    for (auto& line : from.matched_lines) {
        if (into.matched_lines.size() >= kKeptLinesPerFile) break;
        if (!holds_line(&into.matched_lines, *line.line_number)) into.matched_lines.push_back(std::move(line));
    }
}

}  // namespace

void PathFeed::push(std::string path) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        paths_.push_back(std::move(path));
        // Readers are faster than the walk: waking them for every path would cost more than it saves.
        wake = paths_.size() % 256 == 0;
    }
    if (wake) more_.notify_all();
}

void PathFeed::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    more_.notify_all();
}

bool PathFeed::wait_for(std::size_t index, std::string& path) {
    std::unique_lock lock(mutex_);
    more_.wait(lock, [&] { return index < paths_.size() || closed_; });
    if (index >= paths_.size()) return false;
    path = paths_[index];
    return true;
}

std::size_t PathFeed::size() {
    std::lock_guard lock(mutex_);
    return paths_.size();
}

bool PathFeed::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

Result<ContentHitMap> search_file_contents(const std::vector<std::string>& paths, const SearchQuery& query,
                                           const SearchCancelToken& cancel, const PathKeyFn& path_key,
                                           const ContentPassOptions& options) {
    PathFeed feed(paths);
    return search_file_contents(feed, query, cancel, path_key, options);
}

namespace {

// One file's text for the pass, kept by the cache or read into the thread's buffer, with its
// ASCII-folded copy made when a term first needs it.
class FileText {
public:
    FileText(std::shared_ptr<const CachedText> kept, std::string_view text, bool literal)
        : kept(std::move(kept)), text(text), literal(literal) {}

    std::string_view folded() {
        if (!folded_) {
            t_folded.assign(text);
            fold_ascii(t_folded);
            folded_ = true;
        }
        return t_folded;
    }

    const std::shared_ptr<const CachedText> kept;
    const std::string_view text;
    const bool literal;  // found with memmem in the folded copy

private:
    bool folded_ = false;
};

enum class TermEnd { Searched, GivenUp, Cancelled };

// The pass over a feed of paths: threads take the next path, read its file once and search it
// for every term; the results merge in listing order.
class ContentPass {
public:
    ContentPass(const SearchQuery& query, const std::vector<TermMatcher>& terms, const SearchCancelToken& cancel,
                const ContentPassOptions& options)
        : query_(query), terms_(terms), cancel_(cancel), options_(options),
          // Plain ASCII terms are found with memmem in an ASCII-folded copy, which agrees with the
          // engine's caseless matching wherever literal_search_fits holds.
          literal_terms_(!query.use_regex && std::all_of(terms.begin(), terms.end(),
                                                         [](const TermMatcher& m) { return is_ascii(m.term); })) {}

    // False when cancelled.
    bool run(PathFeed& feed) {
        // A complete list needs no more threads than it has files to share; a growing one gets them all.
        std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 16);
        if (feed.closed()) threads = std::min(threads, feed.size() / 8 + 1);
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back([&] { work(feed); });
        work(feed);
        for (auto& t : pool) t.join();
        return !saw_cancel_;
    }

    // The searched files' hits by path key, with the pass-wide document frequencies.
    Result<ContentHitMap> merge(PathFeed& feed, const PathKeyFn& path_key) {
        std::sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (options_.facts) {
            options_.facts->assign(feed.size(), std::nullopt);
            for (auto& [i, r] : found_) (*options_.facts)[i] = r.facts;
        }
        ContentHitMap hits;
        TermCounts document_frequencies;
        std::string path;
        for (auto& [i, r] : found_) {
            if (!r.searched) continue;
            if (!options_.keys) feed.wait_for(i, path);
            const Result<std::string> key = options_.keys ? Result<std::string>((*options_.keys)[i]) : path_key(path);
            if (!key) return key.failure();
            for (std::size_t t = 0; t < terms_.size(); ++t) {
                if (r.term_totals[t] > 0) ++document_frequencies[terms_[t].term];
            }
            if (r.hits.match_count > 0) merge_hits(hits[*key], r.hits);
        }
        for (auto& [key, h] : hits) h.document_frequencies = document_frequencies;
        return hits;
    }

private:
    void work(PathFeed& feed) {
        std::vector<std::pair<std::size_t, FileResult>> mine;
        std::vector<FileTextCache::Read> read;
        std::string path;
        for (std::size_t i = next_++; !saw_cancel_ && feed.wait_for(i, path); i = next_++) {
            FileResult r;
            if (cancel_.is_cancelled() || !search_file(path, r, read)) {
                saw_cancel_ = true;
                break;
            }
            if (r.searched || r.facts) mine.emplace_back(i, std::move(r));
        }
        std::string().swap(t_text);
        std::string().swap(t_folded);
        if (options_.cache && !read.empty()) options_.cache->store(std::move(read));
        std::lock_guard lock(results_mutex_);
        for (auto& entry : mine) found_.push_back(std::move(entry));
    }

    std::optional<FileText> open(const std::string& path, FileResult& r, std::vector<FileTextCache::Read>& read) const {
        if (options_.cache) {
            auto kept = cached_file(*options_.cache, path, r.facts, read);
            if (!kept) return std::nullopt;
            const bool literal = literal_terms_ && kept->ascii_foldable;
            return FileText(kept, kept->text, literal);
        }
        if (!read_searchable_file(path, t_text, &r.facts)) return std::nullopt;
        return FileText(nullptr, t_text, literal_terms_ && literal_search_fits(t_text));
    }

    // False when cancelled.
    bool search_file(const std::string& path, FileResult& r, std::vector<FileTextCache::Read>& read) const {
        auto file = open(path, r, read);
        if (!file) return true;
        r.searched = true;
        r.term_totals.assign(terms_.size(), 0);
        for (std::size_t t = 0; t < terms_.size(); ++t) {
            if (cancel_.is_cancelled()) return false;
            ContentHitSink sink;
            sink.term_key = query_.case_sensitive ? terms_[t].term : lower(terms_[t].term);
            sink.case_sensitive = query_.case_sensitive;
            sink.use_regex = query_.use_regex;
            sink.held = &r.hits.matched_lines;
            sink.keep_lines = options_.keep_lines;
            const TermEnd end = search_term(*file, terms_[t], sink);
            if (end == TermEnd::Cancelled) return false;
            if (end == TermEnd::GivenUp || sink.total == 0) continue;
            r.term_totals[t] = sink.total;
            r.hits.match_count += sink.total;
            r.hits.term_frequencies[terms_[t].term] += sink.total;
            for (auto& line : sink.lines) r.hits.matched_lines.push_back(std::move(line));
        }
        return true;
    }

    TermEnd search_term(FileText& file, const TermMatcher& term, ContentHitSink& sink) const {
        // Counts alone depend only on the text, the term and the mode.
        std::string count_key;
        if (file.kept && !options_.keep_lines) {
            count_key = {static_cast<char>('0' + query_.case_sensitive), static_cast<char>('0' + query_.whole_word),
                         static_cast<char>('0' + query_.use_regex)};
            count_key += term.term;
            if (auto known = file.kept->known_count(count_key)) {
                sink.total = *known;
                return TermEnd::Searched;
            }
        }
        if (file.literal) {
            search_literal_lines(file.text, query_.case_sensitive ? file.text : file.folded(), sink.term_key,
                                 query_.whole_word, sink);
        } else {
            const text::MatchWatch watch(&cancel_.flag(), std::chrono::steady_clock::now() + options_.regex_budget);
            // A file the pattern cannot get through in time is given up, and its count not kept.
            if (!search_text_lines(file.text, term, sink, watch)) {
                return cancel_.is_cancelled() ? TermEnd::Cancelled : TermEnd::GivenUp;
            }
        }
        if (!count_key.empty()) file.kept->remember_count(count_key, sink.total);
        return TermEnd::Searched;
    }

    const SearchQuery& query_;
    const std::vector<TermMatcher>& terms_;
    const SearchCancelToken& cancel_;
    const ContentPassOptions& options_;
    const bool literal_terms_;
    std::mutex results_mutex_;
    std::vector<std::pair<std::size_t, FileResult>> found_;  // by listing index, in any order
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> saw_cancel_{false};
};

}  // namespace

Result<ContentHitMap> search_file_contents(PathFeed& feed, const SearchQuery& query, const SearchCancelToken& cancel,
                                           const PathKeyFn& path_key, const ContentPassOptions& options) {
    auto matchers = build_search_matchers(query);
    if (!matchers) return matchers.failure();
    ContentPass pass(query, *matchers, cancel, options);
    if (!pass.run(feed)) return Failure{std::string(kSearchCancelled)};
    return pass.merge(feed, path_key);
}

}  // namespace vornalith::search

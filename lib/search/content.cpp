/*
 * Searches many files for the terms of a query and gathers counts and sample lines per file key.
 * search_file_contents compiles the matchers once, then its workers claim paths from a shared
 * counter, read each file as text and run search_text_lines over it for each term, which hands
 * matching lines to record_matched_line. A worker writes only to the result slot of the path it
 * claimed, so the slots need no lock. After the join the calling thread merges them in path order.
 * A bad pattern, a cancelled search or a failed key gives an error and no partial hits.
 */
#include "search/content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "search/query.h"
#include "search/words.h"
#include "text/unicode.h"

namespace vornalith::search {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Closes the descriptor on whichever return is taken. It must not be copied, or both copies would
// close the same number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::optional<std::string> decode_utf16(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    // A two-byte UTF-16 unit takes at most three bytes in UTF-8, hence 3/2 of the input plus a
    // little room: 10 bytes get a buffer of 19.
    std::string out(bytes.size() * 3 / 2 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // On overflow ICU returns the full length needed, so the second attempt fits. The status
        // has to be reset because ICU calls do nothing when handed a failure.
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

Outcome<std::vector<TermMatcher>> build_search_matchers(const SearchQuery& query) {
    std::vector<TermMatcher> out;
    text::RegexOptions options;
    options.case_insensitive = !query.case_sensitive;
    for (const auto& term : query.terms) {
        std::string pattern;
        if (query.use_regex) {
            // The group keeps an alternation between both word boundaries; without it `a|b` would
            // mean `\ba` or `b\b`.
            pattern = query.whole_word ? "\\b(?:" + term + ")\\b" : term;
        } else {
            pattern = query.whole_word ? "\\b" + escape_regex(term) + "\\b" : escape_regex(term);
        }
        std::string error;
        auto re = text::Regex::compile(pattern, options, &error);
        if (!re) {
            return Outcome<std::vector<TermMatcher>>::fail(
                (query.use_regex ? "Invalid regex pattern: " : "Failed to build search matcher: ") + error);
        }
        out.push_back({term, std::move(*re)});
    }
    return Outcome<std::vector<TermMatcher>>::ok(std::move(out));
}

std::optional<std::string> read_searchable_file(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOFOLLOW makes it
    // fail on a symbolic link.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the file being read
    // even if the path is replaced meanwhile.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSearchedFileBytes) return std::nullopt;
    // Read at most one byte past the limit: a file that grew beyond it since fstat is skipped too.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    while (true) {
        // A file of 100 bytes gets a buffer of 101, so the read that reports the end still has
        // room and nothing grows. A full buffer means the file grew: it doubles up to one byte
        // past the limit, and filling that gives the file up.
        if (got == data.size()) {
            if (data.size() > kMaxSearchedFileBytes) return std::nullopt;
            data.resize(std::min<std::size_t>(data.size() * 2, kMaxSearchedFileBytes + 1));
        }
        const ssize_t n = ::read(f.fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    std::string_view v = data;
    // Without a UTF-16 mark the bytes are returned undecoded, so invalid UTF-8 can reach the
    // matchers; record_matched_line repairs the lines it is given.
    if (v.starts_with("\xFF\xFE")) return decode_utf16(v.substr(2), "UTF-16LE");
    if (v.starts_with("\xFE\xFF")) return decode_utf16(v.substr(2), "UTF-16BE");
    if (v.starts_with("\xEF\xBB\xBF")) data.erase(0, 3);
    return data;
}

void record_matched_line(ContentHitSink& sink, std::uint64_t line_number, std::string_view line) {
    std::string owned;
    std::string_view valid = line;
    if (!is_ascii(line) && !text::is_valid_utf8(line)) {
        owned = text::to_valid_utf8(line);
        valid = owned;
    }
    // A regex line counts once however often it matches. For literal terms `foo foo` adds 2, and
    // at least 1 is added because the matcher's case folding may accept a line in which the
    // lower-case comparison finds nothing.
    std::uint64_t occurrences = 1;
    if (!sink.use_regex) {
        const std::size_t n = sink.case_sensitive ? count_occurrences(valid, sink.term_key)
                                                  : count_occurrences(lower(valid), sink.term_key);
        occurrences = std::max<std::size_t>(n, 1);
    }
    // Added before the returns below, so lines beyond the kept ones still count.
    sink.total += occurrences;
    if (sink.lines.size() >= kKeptLinesPerFile) return;
    if (std::find(sink.seen_line_numbers.begin(), sink.seen_line_numbers.end(), line_number) !=
        sink.seen_line_numbers.end()) {
        return;
    }
    sink.seen_line_numbers.push_back(line_number);
    std::string_view trimmed = trim_end_unicode_space(valid);
    std::string stored;
    if (trimmed.size() > kKeptLineBytes) {
        // The cut moves back to a character boundary, so a character straddling byte 500 is
        // dropped whole; the ellipsis comes on top of the limit.
        stored = std::string(trimmed.substr(0, text::floor_char_boundary(trimmed, kKeptLineBytes)));
        stored += kEllipsis;
    } else {
        stored = std::string(trimmed);
    }
    sink.lines.push_back({line_number, std::move(stored)});
}

void search_text_lines(std::string_view text, const TermMatcher& matcher, ContentHitSink& sink) {
    const char* base = text.data();
    std::size_t cursor = 0;           // start of the line numbered `line_number`
    std::uint64_t line_number = 1;
    // Offset of the line break at or after `from`, or the text's size when the last line has none.
    auto line_end = [&](std::size_t from) {
        const void* nl = std::memchr(base + from, '\n', text.size() - from);
        return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : text.size();
    };
    if (sink.use_regex) {
        // A user's pattern may use anchors and look-around, so each line is its own subject.
        while (cursor < text.size()) {
            // The line break is left out of the subject, so `$` can match at the end of the line,
            // but is included in the line recorded.
            const std::size_t end = line_end(cursor);
            if (matcher.regex.is_match(text.substr(cursor, end - cursor))) {
                record_matched_line(sink, line_number, text.substr(cursor, std::min(end + 1, text.size()) - cursor));
            }
            cursor = end + 1;
            ++line_number;
        }
        return;
    }
    // An escaped term holds no line break, so every match of the whole text lies within one line.
    while (cursor <= text.size()) {
        auto m = matcher.regex.find(text, cursor);
        if (!m) return;
        // Steps over the line breaks before the match, so that `cursor` ends at the start of its
        // line. In `a\nb\nfoo` a match at 4 moves it from 0 to 2 to 4, and the line number from 1
        // to 3.
        for (std::size_t i = cursor; i < m->start;) {
            const void* nl = std::memchr(base + i, '\n', m->start - i);
            if (!nl) break;
            i = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
            cursor = i;
            ++line_number;
        }
        const std::size_t end = line_end(m->start);
        record_matched_line(sink, line_number, text.substr(cursor, std::min(end + 1, text.size()) - cursor));
        if (end >= text.size()) return;
        // Resumes after the line and not after the match, so a line is recorded once;
        // record_matched_line counts its further occurrences.
        cursor = end + 1;
        ++line_number;
    }
}

namespace {

struct FileResult {
    // Tells a file that was read without a hit from one that was skipped; skipped files get no
    // key.
    bool searched = false;
    std::vector<ContentHitSink> sinks;  // one per matcher; empty sinks hold nothing
};

// Lines are appended term by term, so they are not sorted by number. A line hit by two terms is
// kept once but adds to both counts. Kept lines are moved out of the sink, which can therefore be
// merged only once.
void merge_sink(FileContentHits& hits, ContentHitSink& sink, const std::string& term) {
    hits.match_count += sink.total;
    hits.term_frequencies[term] += sink.total;
    for (auto& line : sink.lines) {
        if (hits.matched_lines.size() >= kKeptLinesPerFile) break;
        const bool held = std::any_of(hits.matched_lines.begin(), hits.matched_lines.end(),
                                      [&](const RawMatchedLine& l) { return l.line_number == line.line_number; });
        if (!held) hits.matched_lines.push_back(std::move(line));
    }
}

}  // namespace

Outcome<ContentHitMap> search_file_contents(const std::vector<std::string>& paths, const SearchQuery& query,
                                            const SearchCancelToken& cancel, const PathKeyFn& path_key) {
    using Result = Outcome<ContentHitMap>;
    auto matchers = build_search_matchers(query);
    if (!matchers) return Result::fail(matchers.error);

    // Sized before the threads start and not resized after, so the references workers hold into it
    // stay valid.
    std::vector<FileResult> results(paths.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> saw_cancel{false};
    auto work = [&] {
        // The atomic increment gives each index to one worker. Cancellation is looked at between
        // files and between terms, so a search of one text under way runs to its end first.
        for (std::size_t i = next++; i < paths.size() && !saw_cancel; i = next++) {
            if (cancel.is_cancelled()) { saw_cancel = true; return; }
            auto text = read_searchable_file(paths[i]);
            if (!text) continue;
            FileResult& r = results[i];
            r.searched = true;
            r.sinks.resize(matchers.value->size());
            for (std::size_t t = 0; t < matchers.value->size(); ++t) {
                if (cancel.is_cancelled()) { saw_cancel = true; return; }
                const auto& m = (*matchers.value)[t];
                ContentHitSink& sink = r.sinks[t];
                // Must be folded the same way as the line in record_matched_line, or a
                // case-insensitive count would miss.
                sink.term_key = query.case_sensitive ? m.term : lower(m.term);
                sink.case_sensitive = query.case_sensitive;
                sink.use_regex = query.use_regex;
                search_text_lines(*text, m, sink);
            }
        }
    };
    // One thread per started group of eight paths, up to 16 and the hardware's count, which may be
    // reported as 0: 20 paths allow 3. The calling thread is one of them, so the loop starts at 1.
    const std::size_t threads =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 16, paths.size() / 8 + 1});
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so they must have ended before the
    // results are read or the function returns.
    for (auto& t : pool) t.join();
    if (saw_cancel) return Result::fail(std::string(kSearchCancelled));

    ContentHitMap hits;
    TermCounts document_frequencies;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!results[i].searched) continue;
        auto key = path_key(paths[i]);
        if (!key) return Result::fail(key.error);
        for (std::size_t t = 0; t < results[i].sinks.size(); ++t) {
            auto& sink = results[i].sinks[t];
            // Tested before `hits[...]`, which would create an entry for a file without matches.
            if (sink.total == 0) continue;
            const std::string& term = (*matchers.value)[t].term;
            merge_sink(hits[*key.value], sink, term);
            ++document_frequencies[term];
        }
    }
    // Done last because the number of files holding a term is known only after the whole merge;
    // each entry gets its own copy.
    for (auto& [key, h] : hits) h.document_frequencies = document_frequencies;
    return Result::ok(std::move(hits));
}

}  // namespace vornalith::search

// Regular expressions for every engine of the program: PCRE2 in UTF mode with Unicode classes
// (\w \d \s \b follow Unicode), `$` matching only at the very end unless (?m) is given, LF as the
// only line end, JIT where available, and a match limit. A search that hits the limit counts as no
// match, which suits the program's own patterns. The limit counts backtracking steps only, and one
// step may scan the rest of the subject (a repeat, a back-reference, a look-ahead at every start),
// so a user's pattern is searched watched: see find_watched, where a time budget, not the step
// limit, decides.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::text {

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - start; }
};

// The groups of one match. Group 0 is the whole match; a group that did not take part is empty.
class Captures {
public:
    Captures(std::string_view subject, std::vector<std::optional<Span>> groups)
        : subject_(subject), groups_(std::move(groups)) {}
    std::size_t size() const { return groups_.size(); }
    std::optional<Span> span(std::size_t i) const { return i < groups_.size() ? groups_[i] : std::nullopt; }
    std::optional<std::string_view> get(std::size_t i) const;
    // "" when the group did not take part.
    std::string_view str(std::size_t i) const { return get(i).value_or(std::string_view{}); }
    Span whole() const { return *groups_[0]; }

private:
    std::string_view subject_;
    std::vector<std::optional<Span>> groups_;
};

struct RegexOptions {
    bool case_insensitive = false;
    bool multiline = false;  // ^ and $ at every line
    bool dot_all = false;
    bool extended = false;   // (?x)
    bool literal = false;    // the pattern is plain text
    bool bounded_starts = false;  // find_starting_by may be used
};

// Where a watched search stops: when `stop` is set (by another thread) or the deadline passes. One
// watch serves the searches of one thread.
struct MatchWatch {
    using Clock = std::chrono::steady_clock;
    MatchWatch() = default;
    MatchWatch(const std::atomic<bool>* stop, Clock::time_point deadline = Clock::time_point::max())
        : stop(stop), deadline(deadline) {}

    const std::atomic<bool>* stop = nullptr;
    Clock::time_point deadline = Clock::time_point::max();
    // The flag is read at every poll; the clock, at every few (each poll follows bounded work).
    bool expired() const;

private:
    mutable std::uint32_t polls_ = 0;
};

// The answer of a watched search: a match, none, or stopped before it knew (by its watch, or, in
// the rare search that needs more memory than the engine allows, by the engine).
struct WatchedMatch {
    std::optional<Span> span;
    bool stopped = false;
};

// The answer of a watched read of groups: as WatchedMatch, with the groups of the match.
struct WatchedCaptures {
    std::optional<Captures> captures;
    bool stopped = false;
};

class Regex {
public:
    // Compiles a pattern; on failure answers nothing and, when `error` is given, sets it to PCRE2's
    // message with the offset.
    static std::optional<Regex> compile(std::string_view pattern, const RegexOptions& options = {},
                                        std::string* error = nullptr);
    // For built-in pattern tables: a pattern that does not compile is a programming error, so this
    // aborts the process with the pattern and PCRE2's message. Tests compile every table.
    static Regex must(std::string_view pattern, const RegexOptions& options = {});

    bool is_match(std::string_view subject, std::size_t start = 0) const;
    // The leftmost match that starts at or before `last_start`, with the whole subject in view (for
    // look-ahead and "$"): a search through a long text can stop every few megabytes without
    // losing a match. Needs `bounded_starts`.
    std::optional<Span> find_starting_by(std::string_view subject, std::size_t start, std::size_t last_start) const;
    std::optional<Span> find(std::string_view subject, std::size_t start = 0) const;
    // As find (or find_starting_by, given `last_start`), but the watch is consulted inside the match
    // too, so that neither a slow pattern nor a long subject holds the caller past its deadline or
    // its stop flag. Short subjects are searched as find does; a search that needs more steps than
    // a short run allows, or a long subject, is searched by a second compilation of the pattern
    // with a callout before every item, with no step limit: it ends with the answer or the watch.
    WatchedMatch find_watched(std::string_view subject, std::size_t start, const MatchWatch& watch,
                              std::size_t last_start = SIZE_MAX) const;
    std::optional<Captures> captures(std::string_view subject, std::size_t start = 0) const;
    // As captures, under a watch as find_watched: a short subject is read as find does, and a read
    // that needs more steps than a short run allows, or of a long subject, is made by the
    // compilation with callouts until it has the answer or the watch stops it.
    WatchedCaptures captures_watched(std::string_view subject, std::size_t start, const MatchWatch& watch) const;

    // Visits successive non-overlapping matches from `start`; an empty match advances by one
    // character. The visitor returns false to stop. At most `limit` matches are visited.
    void for_each(std::string_view subject, const std::function<bool(const Captures&)>& visit,
                  std::size_t limit = SIZE_MAX, std::size_t start = 0) const;
    std::vector<Span> find_all(std::string_view subject, std::size_t limit = SIZE_MAX) const;
    std::size_t count(std::string_view subject, std::size_t limit = SIZE_MAX) const;

    // Replaces every match. In `replacement`, $1, ${1} and ${name} insert groups and $$ a dollar;
    // a group that did not take part inserts nothing. With `literal_replacement` the text is used as is.
    std::string replace_all(std::string_view subject, std::string_view replacement,
                            bool literal_replacement = false) const;

    // Index of a named group, or nothing.
    std::optional<std::size_t> group_index(std::string_view name) const;
    const std::string& pattern() const;

    // Unwatched searches stop after this many backtracking steps and report no match.
    static constexpr std::uint32_t kMatchLimit = 1'000'000;

private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace vornalith::text

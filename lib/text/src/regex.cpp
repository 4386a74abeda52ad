#define PCRE2_CODE_UNIT_WIDTH 8
#include "text/regex.h"
#include "text/unicode.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vornalith::text {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

struct ContextDeleter {
    void operator()(pcre2_match_context* ctx) const { pcre2_match_context_free(ctx); }
};

struct JitStackDeleter {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

// One match context per thread: it carries the match limit and a JIT stack large enough for
// deeply nested patterns.
pcre2_match_context* thread_context() {
    thread_local std::unique_ptr<pcre2_jit_stack, JitStackDeleter> stack(
        pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr));
    thread_local std::unique_ptr<pcre2_match_context, ContextDeleter> ctx([] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(c, Regex::kMatchLimit);
        pcre2_set_depth_limit(c, Regex::kMatchLimit);
        return c;
    }());
    if (stack) pcre2_jit_stack_assign(ctx.get(), nullptr, stack.get());
    return ctx.get();
}

std::size_t next_char(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// The callout of a watched search: the stop flag is read at every item, the clock every few items
// (at every item in a long subject, where one item may scan megabytes).
struct Watcher {
    const MatchWatch& watch;
    std::uint32_t clock_mask = 31;
    std::uint32_t calls = 0;
    bool stopped = false;
};

int watch_callout(pcre2_callout_block*, void* data) {
    auto& w = *static_cast<Watcher*>(data);
    const bool stop = (w.watch.stop && w.watch.stop->load(std::memory_order_relaxed)) ||
                      ((++w.calls & w.clock_mask) == 0 && std::chrono::steady_clock::now() > w.watch.deadline);
    if (!stop) return 0;
    w.stopped = true;
    return PCRE2_ERROR_CALLOUT;
}

// What one search sets in the thread's context.
struct SearchSettings {
    std::uint32_t options = 0;  // of pcre2_match
    PCRE2_SIZE offset_limit = PCRE2_UNSET;
    std::uint32_t match_limit = Regex::kMatchLimit;
    Watcher* watcher = nullptr;
};

// The thread's context goes back to its defaults whichever way the search ends.
class ContextScope {
public:
    explicit ContextScope(const SearchSettings& settings) : settings_(settings) {
        pcre2_match_context* ctx = thread_context();
        if (settings_.offset_limit != PCRE2_UNSET) pcre2_set_offset_limit(ctx, settings_.offset_limit);
        if (settings_.match_limit != Regex::kMatchLimit) pcre2_set_match_limit(ctx, settings_.match_limit);
        if (settings_.watcher) pcre2_set_callout(ctx, watch_callout, settings_.watcher);
    }
    ~ContextScope() {
        pcre2_match_context* ctx = thread_context();
        if (settings_.offset_limit != PCRE2_UNSET) pcre2_set_offset_limit(ctx, PCRE2_UNSET);
        if (settings_.match_limit != Regex::kMatchLimit) pcre2_set_match_limit(ctx, Regex::kMatchLimit);
        if (settings_.watcher) pcre2_set_callout(ctx, nullptr, nullptr);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    const SearchSettings& settings_;
};

// Runs one search and hands PCRE2's result and ovector to `read`, whose answer it returns. JIT
// searches share one match data per thread, grown to the largest group count seen; `read` runs
// before any other search of the thread, so sharing is safe even when a visitor searches again.
// The interpreter (no JIT code, or the JIT stack exhausted) keeps its backtracking frames in the
// match data, so it gets match data of its own that is freed at once.
template <class Read>
auto search(const pcre2_code* code, bool jitted, std::size_t pairs, std::string_view subject, std::size_t start,
            const SearchSettings& settings, Read&& read) {
    // A start inside a character would have PCRE2 (told not to check UTF) match from the middle of
    // it; the search begins at the next character instead.
    while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80) ++start;
    const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const ContextScope scope(settings);
    auto interpret = [&] {
        std::unique_ptr<pcre2_match_data, MatchDataDeleter> own(pcre2_match_data_create_from_pattern(code, nullptr));
        const int rc = pcre2_match(code, s, subject.size(), start, settings.options | PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT,
                                   own.get(), thread_context());
        return read(rc, pcre2_get_ovector_pointer(own.get()));
    };
    if (!jitted) return interpret();
    thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data;
    thread_local std::size_t capacity = 0;
    if (pairs > capacity) {
        capacity = std::max<std::size_t>(pairs, 16);
        data.reset(pcre2_match_data_create(static_cast<std::uint32_t>(capacity), nullptr));
    }
    const int rc = pcre2_match(code, s, subject.size(), start, settings.options | PCRE2_NO_UTF_CHECK, data.get(),
                               thread_context());
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) return interpret();
    return read(rc, pcre2_get_ovector_pointer(data.get()));
}

struct Compiled {
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    bool jitted = false;
};

std::optional<Compiled> compile_code(std::string_view pattern, std::uint32_t flags, std::string* error,
                                     std::uint32_t jit_mode = PCRE2_JIT_COMPLETE) {
    pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(cctx, PCRE2_NEWLINE_LF);
    int errcode = 0;
    PCRE2_SIZE erroffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                                     &errcode, &erroffset, cctx);
    pcre2_compile_context_free(cctx);
    if (!code) {
        if (error) {
            PCRE2_UCHAR buf[256];
            pcre2_get_error_message(errcode, buf, sizeof buf);
            *error = std::string(reinterpret_cast<char*>(buf)) + " at offset " + std::to_string(erroffset);
        }
        return std::nullopt;
    }
    Compiled out;
    out.code.reset(code);
    out.jitted = pcre2_jit_compile(code, jit_mode) == 0;  // without JIT the interpreter still works
    return out;
}

// A watched search of a subject this short runs unwatched, with the match limit cut so that the
// limit's steps times the subject's length stay within kShortWork; one that needs more steps is
// searched again watched. Work the limit does not count (a scan at every start) is bounded by the
// square of the length.
constexpr std::size_t kShortSubject = 2048;
constexpr std::size_t kShortWork = std::size_t{8} << 20;
// A longer subject is searched a piece at a time, each piece a short subject that ends
// kShortSubject bytes after its last start; a match that would need the text past a piece's end
// (a partial match) is searched again watched, over the whole subject.
constexpr std::size_t kPieceStarts = kShortSubject / 2;
// PCRE2's largest match limit: for a watched search, whose watch ends it long before.
constexpr std::uint32_t kNoMatchLimit = UINT32_MAX;

// The match limit of a short run over `left` bytes of subject.
std::uint32_t short_run_steps(std::size_t left) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(Regex::kMatchLimit, kShortWork / std::max<std::size_t>(left, 1)));
}

}  // namespace

struct Regex::Impl {
    std::string pattern;
    std::uint32_t flags = 0;
    Compiled compiled;
    std::size_t groups = 0;
    // Compiled on the first watched search of a long subject: the pattern for pieces (JIT for hard
    // partial matching), and the pattern with a callout before every item, absent when it does not
    // compile (the pattern is then searched unwatched).
    mutable std::once_flag watched_once;
    mutable std::optional<Compiled> pieces;
    mutable std::optional<Compiled> watched;

    void prepare_watched() const {
        std::call_once(watched_once, [&] {
            pieces = compile_code(pattern, flags | PCRE2_USE_OFFSET_LIMIT, nullptr, PCRE2_JIT_PARTIAL_HARD);
            watched = compile_code(pattern, flags | PCRE2_AUTO_CALLOUT, nullptr);
        });
    }

    // The whole match only: no list of groups is built. `rc` receives PCRE2's result.
    std::optional<Span> find(std::string_view subject, std::size_t start, const SearchSettings& settings = {},
                             const Compiled* with = nullptr, int* rc = nullptr) const {
        if (start > subject.size()) return std::nullopt;
        const Compiled& c = with ? *with : compiled;
        return search(c.code.get(), c.jitted, groups + 1, subject, start, settings,
                      [&](int result, const PCRE2_SIZE* ov) -> std::optional<Span> {
                          if (rc) *rc = result;
                          if (result <= 0) return std::nullopt;
                          return Span{ov[0], ov[1]};
                      });
    }

    // Runs one search; answers the groups of a match, or nothing (no match, limit hit or error).
    // `rc` receives PCRE2's result.
    std::optional<std::vector<std::optional<Span>>> match(std::string_view subject, std::size_t start,
                                                          const SearchSettings& settings = {},
                                                          const Compiled* with = nullptr, int* rc = nullptr) const {
        if (start > subject.size()) return std::nullopt;
        const Compiled& c = with ? *with : compiled;
        return search(c.code.get(), c.jitted, groups + 1, subject, start, settings,
                      [&](int result, const PCRE2_SIZE* ov) -> std::optional<std::vector<std::optional<Span>>> {
                          if (rc) *rc = result;
                          if (result <= 0) return std::nullopt;
                          std::vector<std::optional<Span>> out(groups + 1);
                          for (std::size_t i = 0; i <= groups; ++i) {
                              if (i < static_cast<std::size_t>(result) && ov[2 * i] != PCRE2_UNSET) {
                                  out[i] = Span{ov[2 * i], ov[2 * i + 1]};
                              }
                          }
                          return out;
                      });
    }

    // Visits the whole spans of successive matches, as for_each does.
    template <class Visit>
    void each_span(std::string_view subject, std::size_t limit, Visit&& visit) const {
        std::size_t pos = 0;
        for (std::size_t seen = 0; seen < limit && pos <= subject.size(); ++seen) {
            auto whole = find(subject, pos);
            if (!whole) return;
            visit(*whole);
            if (whole->end == whole->start) {
                if (whole->end >= subject.size()) return;
                pos = next_char(subject, whole->end);
            } else {
                pos = whole->end;
            }
        }
    }
};

std::optional<std::string_view> Captures::get(std::size_t i) const {
    if (i >= groups_.size() || !groups_[i]) return std::nullopt;
    return subject_.substr(groups_[i]->start, groups_[i]->size());
}

std::optional<Regex> Regex::compile(std::string_view pattern, const RegexOptions& options, std::string* error) {
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF;
    if (options.case_insensitive) flags |= PCRE2_CASELESS;
    if (options.multiline) flags |= PCRE2_MULTILINE;
    if (options.dot_all) flags |= PCRE2_DOTALL;
    if (options.extended) flags |= PCRE2_EXTENDED;
    if (options.literal) flags |= PCRE2_LITERAL;
    if (options.bounded_starts) flags |= PCRE2_USE_OFFSET_LIMIT;
    auto compiled = compile_code(pattern, flags, error);
    if (!compiled) return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->pattern = std::string(pattern);
    impl->flags = flags;
    std::uint32_t count = 0;
    pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &count);
    impl->groups = count;
    impl->compiled = std::move(*compiled);
    return Regex(std::move(impl));
}

Regex Regex::must(std::string_view pattern, const RegexOptions& options) {
    std::string error;
    auto re = compile(pattern, options, &error);
    if (!re) {
        std::fprintf(stderr, "regex: built-in pattern failed to compile: %.*s: %s\n",
                     static_cast<int>(pattern.size()), pattern.data(), error.c_str());
        std::abort();
    }
    return std::move(*re);
}

bool Regex::is_match(std::string_view subject, std::size_t start) const {
    return find(subject, start).has_value();
}

std::optional<Span> Regex::find(std::string_view subject, std::size_t start) const {
    return impl_->find(subject, start);
}

std::optional<Span> Regex::find_starting_by(std::string_view subject, std::size_t start,
                                            std::size_t last_start) const {
    if (start > last_start) return std::nullopt;
    return impl_->find(subject, start, {.offset_limit = last_start});
}

bool MatchWatch::expired() const {
    if (stop && stop->load(std::memory_order_relaxed)) return true;
    return deadline != std::chrono::steady_clock::time_point::max() && (polls_++ & 7) == 0 &&
           std::chrono::steady_clock::now() > deadline;
}

WatchedMatch Regex::find_watched(std::string_view subject, std::size_t start, const MatchWatch& watch,
                                 std::size_t last_start) const {
    if (start > subject.size() || start > last_start) return {};
    const PCRE2_SIZE offset_limit = last_start == SIZE_MAX ? PCRE2_UNSET : last_start;
    auto short_run = [&](std::string_view piece, std::size_t from, PCRE2_SIZE limit, const Compiled* with,
                         std::uint32_t options, int& rc) {
        return impl_->find(piece, from,
                           {.options = options, .offset_limit = limit, .match_limit = short_run_steps(piece.size() - from)},
                           with, &rc);
    };
    if (subject.size() - start <= kShortSubject) {
        if (watch.expired()) return {std::nullopt, true};
        int rc = 0;
        auto span = short_run(subject, start, offset_limit, nullptr, 0, rc);
        if (rc > 0 || rc == PCRE2_ERROR_NOMATCH) return {span};
    } else {
        impl_->prepare_watched();
        // The subject before a piece stays in view (look-behind, \b); its end is on a character.
        for (std::size_t from = start; from <= last_start && impl_->pieces;) {
            if (watch.expired()) return {std::nullopt, true};
            const std::size_t piece_last = std::min(last_start, from + kPieceStarts);
            const std::size_t end = floor_char_boundary(subject, piece_last + kShortSubject);
            // The last piece is the subject's own end: no partial match to look out for.
            const bool last_piece = end == subject.size();
            int rc = 0;
            auto span = last_piece ? short_run(subject, from, offset_limit, nullptr, 0, rc)
                                   : short_run(subject.substr(0, end), from, piece_last, &*impl_->pieces,
                                               PCRE2_PARTIAL_HARD, rc);
            if (rc > 0) return {span};
            if (rc != PCRE2_ERROR_NOMATCH) break;  // partial, or more steps than a piece allows
            if (last_piece || piece_last == last_start) return {};
            start = from = piece_last + 1;
        }
    }
    if (watch.expired()) return {std::nullopt, true};
    impl_->prepare_watched();
    // Here the watch alone decides when to give up: no step limit of ours. A search the engine
    // still could not finish (its memory limits, or a pattern without a watched compilation that
    // hits the step limit) is not known to have no match.
    int rc = 0;
    if (!impl_->watched) {
        auto span = impl_->find(subject, start, {.offset_limit = offset_limit}, nullptr, &rc);
        return {span, rc <= 0 && rc != PCRE2_ERROR_NOMATCH};
    }
    Watcher watcher{watch, subject.size() - start > (std::size_t{1} << 20) ? 0u : 31u};
    auto span = impl_->find(subject, start,
                            {.offset_limit = offset_limit, .match_limit = kNoMatchLimit, .watcher = &watcher},
                            &*impl_->watched, &rc);
    return {span, watcher.stopped || (rc <= 0 && rc != PCRE2_ERROR_NOMATCH)};
}

std::optional<Captures> Regex::captures(std::string_view subject, std::size_t start) const {
    auto m = impl_->match(subject, start);
    if (!m) return std::nullopt;
    return Captures(subject, std::move(*m));
}

WatchedCaptures Regex::captures_watched(std::string_view subject, std::size_t start, const MatchWatch& watch) const {
    if (start > subject.size()) return {};
    if (watch.expired()) return {std::nullopt, true};
    auto answer = [&](std::optional<std::vector<std::optional<Span>>> groups) -> std::optional<Captures> {
        if (!groups) return std::nullopt;
        return Captures(subject, std::move(*groups));
    };
    int rc = 0;
    std::optional<std::vector<std::optional<Span>>> groups;
    // A short subject is read as find_watched searches one; a longer one, where a few steps may
    // already scan megabytes at every start, has the callouts from the start.
    if (subject.size() - start <= kShortSubject) {
        groups = impl_->match(subject, start, {.match_limit = short_run_steps(subject.size() - start)}, nullptr, &rc);
        if (rc > 0 || rc == PCRE2_ERROR_NOMATCH) return {answer(std::move(groups))};
        if (watch.expired()) return {std::nullopt, true};
    }
    impl_->prepare_watched();
    // Here the watch alone decides, as in find_watched.
    if (!impl_->watched) {
        groups = impl_->match(subject, start, {}, nullptr, &rc);
        return {answer(std::move(groups)), rc <= 0 && rc != PCRE2_ERROR_NOMATCH};
    }
    Watcher watcher{watch, subject.size() - start > (std::size_t{1} << 20) ? 0u : 31u};
    groups = impl_->match(subject, start, {.match_limit = kNoMatchLimit, .watcher = &watcher}, &*impl_->watched, &rc);
    return {answer(std::move(groups)), watcher.stopped || (rc <= 0 && rc != PCRE2_ERROR_NOMATCH)};
}

void Regex::for_each(std::string_view subject, const std::function<bool(const Captures&)>& visit,
                     std::size_t limit, std::size_t start) const {
    std::size_t pos = start;
    std::size_t seen = 0;
    while (seen < limit && pos <= subject.size()) {
        auto m = impl_->match(subject, pos);
        if (!m) return;
        Span whole = *(*m)[0];
        ++seen;
        if (!visit(Captures(subject, std::move(*m)))) return;
        if (whole.end == whole.start) {
            if (whole.end >= subject.size()) return;
            pos = next_char(subject, whole.end);
        } else {
            pos = whole.end;
        }
    }
}

std::vector<Span> Regex::find_all(std::string_view subject, std::size_t limit) const {
    std::vector<Span> out;
    impl_->each_span(subject, limit, [&](Span s) { out.push_back(s); });
    return out;
}

std::size_t Regex::count(std::string_view subject, std::size_t limit) const {
    std::size_t n = 0;
    impl_->each_span(subject, limit, [&](Span) { ++n; });
    return n;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement,
                               bool literal_replacement) const {
    std::string out;
    std::size_t copied = 0;
    for_each(subject, [&](const Captures& c) {
        Span whole = c.whole();
        out.append(subject.substr(copied, whole.start - copied));
        if (literal_replacement) {
            out.append(replacement);
        } else {
            for (std::size_t i = 0; i < replacement.size(); ++i) {
                char ch = replacement[i];
                if (ch != '$' || i + 1 >= replacement.size()) { out.push_back(ch); continue; }
                char nx = replacement[i + 1];
                if (nx == '$') { out.push_back('$'); ++i; continue; }
                std::string name;
                std::size_t j = i + 1;
                if (nx == '{') {
                    std::size_t close = replacement.find('}', j);
                    if (close == std::string_view::npos) { out.push_back(ch); continue; }
                    name = std::string(replacement.substr(j + 1, close - j - 1));
                    j = close + 1;
                } else {
                    while (j < replacement.size() && (std::isalnum(static_cast<unsigned char>(replacement[j])) ||
                                                      replacement[j] == '_')) {
                        name.push_back(replacement[j++]);
                    }
                }
                if (name.empty()) { out.push_back(ch); continue; }
                std::optional<std::size_t> idx;
                if (name.find_first_not_of("0123456789") == std::string::npos) {
                    idx = static_cast<std::size_t>(std::stoul(name));
                } else {
                    idx = group_index(name);
                }
                if (idx) out.append(c.str(*idx));
                i = j - 1;
            }
        }
        copied = whole.end;
        return true;
    });
    out.append(subject.substr(copied));
    return out;
}

std::optional<std::size_t> Regex::group_index(std::string_view name) const {
    std::string n(name);
    int idx = pcre2_substring_number_from_name(impl_->compiled.code.get(), reinterpret_cast<PCRE2_SPTR>(n.c_str()));
    if (idx < 0) return std::nullopt;
    return static_cast<std::size_t>(idx);
}

const std::string& Regex::pattern() const { return impl_->pattern; }

}  // namespace vornalith::text

#include "search/find_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "search/content.h"
#include "text/regex.h"
#include "text/unicode.h"
#include "words.h"

namespace vornalith::search {

namespace {

using Clock = std::chrono::steady_clock;

// UTF-16 code units of a UTF-8 run: one per byte that is not a continuation byte (as a signed
// byte, above -65), one more per four-byte lead. Written so that the compiler vectorizes it.
std::uint64_t utf16_units(const unsigned char* p, std::size_t n) {
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < n; ++i) {
        units += static_cast<std::uint64_t>(static_cast<signed char>(p[i]) > -65) +
                 static_cast<std::uint64_t>(p[i] >= 0xF0);
    }
    return units;
}

// Walks successive matches, keeping positions, counts and the checks of cancel and budget.
class Walk {
public:
    Walk(std::string_view text, const SearchCancelToken& cancel, const FindScanLimits& limits)
        : text_(text), cancel_(cancel), limits_(limits), start_(Clock::now()),
          next_byte_check_(limits.check_every_bytes) {}

    enum class Step { Go, Stop, Cancelled };

    // Records a match; says whether to go on.
    Step match(std::size_t start, std::size_t end) {
        if (cache.ranges.size() < limits_.max_ranges) {
            const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
            u16_ += utf16_units(p + byte_, start - byte_);
            const std::uint64_t from = u16_;
            u16_ += utf16_units(p + start, end - start);
            byte_ = end;
            cache.ranges.emplace_back(from, u16_);
        }
        ++cache.match_count;
        if (cache.match_count % limits_.check_every_matches == 0) return check();
        return reached(end);
    }

    // Called as the search advances without matches.
    Step reached(std::size_t pos) {
        if (pos < next_byte_check_) return Step::Go;
        next_byte_check_ = pos + limits_.check_every_bytes;
        return check();
    }

    // A single match stopped by the watch of watch(): cancelled, or cut by the budget.
    Step stopped_inside() {
        if (cancel_.is_cancelled()) return Step::Cancelled;
        cache.approximate = true;
        return Step::Stop;
    }

    text::MatchWatch watch() const { return text::MatchWatch(&cancel_.flag(), start_ + limits_.budget); }

    FindScanCache cache;

private:
    Step check() {
        if (cancel_.is_cancelled()) return Step::Cancelled;
        if (Clock::now() - start_ > limits_.budget) {
            cache.approximate = true;
            return Step::Stop;
        }
        return Step::Go;
    }

    std::string_view text_;
    const SearchCancelToken& cancel_;
    const FindScanLimits& limits_;
    Clock::time_point start_;
    std::size_t next_byte_check_;
    std::size_t byte_ = 0;
    std::uint64_t u16_ = 0;
};

// ASCII letters other than k and s have no case partner outside ASCII, so such a needle can be
// matched caselessly byte by byte.
bool plain_ascii_needle(std::string_view needle, bool case_sensitive) {
    for (char c : needle) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) return false;
        if (!case_sensitive && (b == 'k' || b == 'K' || b == 's' || b == 'S')) return false;
    }
    return true;
}

// Literal scan: the text is lower-cased a block at a time (when caseless) and searched with memmem.
Walk::Step scan_literal(std::string_view text, std::string needle, bool case_sensitive, bool whole_word,
                        Walk& walk) {
    constexpr std::size_t kBlock = 256 * 1024;
    if (!case_sensitive) {
        fold_ascii(needle);
    }
    const std::size_t n = needle.size();
    std::string lowered;
    std::size_t pos = 0;  // next byte a match may start at
    while (pos + n <= text.size()) {
        const std::size_t block_end = std::min(text.size(), pos + kBlock + n - 1);
        const char* hay = text.data() + pos;
        const std::size_t hay_len = block_end - pos;
        if (!case_sensitive) {
            lowered.assign(hay, hay_len);
            fold_ascii(lowered);
            hay = lowered.data();
        }
        std::size_t off = 0;
        while (off + n <= hay_len) {
            const std::size_t at = find_bytes(std::string_view(hay, hay_len), needle, off);
            if (at == std::string_view::npos) break;
            const std::size_t start = pos + at;
            if (whole_word && !engine_word_bounded(text, start, start + n)) {
                off = at + 1;
                continue;
            }
            if (auto step = walk.match(start, start + n); step != Walk::Step::Go) return step;
            off = at + n;
        }
        // Starts up to `covered` were examined; a match may have ended beyond them.
        const std::size_t covered = hay_len - n + 1;
        pos += std::max(off, covered);
        if (auto step = walk.reached(pos); step != Walk::Step::Go) return step;
    }
    return Walk::Step::Go;
}

// Each search may only start a match within the next `window` bytes (the match itself may run on),
// so a stretch without matches still reaches the checks of cancel and budget. A user's pattern is
// searched watched, so that cancel and budget also reach inside one slow match; an escaped literal
// needs no watch.
Walk::Step scan_regex(std::string_view text, const text::Regex& re, std::size_t window, bool watched, Walk& walk) {
    const text::MatchWatch watch = walk.watch();
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t last = std::min(text.size(), pos + window);
        std::optional<text::Span> m;
        if (watched) {
            auto found = re.find_watched(text, pos, watch, last);
            if (found.stopped) return walk.stopped_inside();
            m = found.span;
        } else {
            m = re.find_starting_by(text, pos, last);
        }
        if (!m) {
            if (last >= text.size()) return Walk::Step::Go;
            pos = last + 1;
            if (auto step = walk.reached(pos); step != Walk::Step::Go) return step;
            continue;
        }
        if (auto step = walk.match(m->start, m->end); step != Walk::Step::Go) return step;
        if (m->end == m->start) {
            if (m->end >= text.size()) return Walk::Step::Go;
            pos = m->end + 1;
            while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        } else {
            pos = m->end;
        }
    }
    return Walk::Step::Go;
}

}  // namespace

Result<text::Regex> compile_find_pattern(std::string_view search, bool case_sensitive, bool whole_word, bool use_regex,
                                         bool anchored) {
    std::string pattern = use_regex ? std::string(search) : escape_regex(search);
    if (whole_word) pattern = "\\b(?:" + pattern + ")\\b";
    if (anchored) pattern = "\\G(?:" + pattern + ")";
    text::RegexOptions options;
    options.case_insensitive = !case_sensitive;
    options.bounded_starts = true;
    std::string error;
    auto re = text::Regex::compile(pattern, options, &error);
    if (!re) return Failure{"Invalid regex: " + error};
    return std::move(*re);
}

Result<FindScanResult> scan_editor_find(const FindScanRequest& r, const SearchCancelToken& cancel,
                                        const FindScanLimits& limits) {
    if (cancel.is_cancelled()) return Failure{std::string(kFindCancelled)};
    if (r.search.empty()) return Failure{"Empty search string"};

    Walk walk(r.text, cancel, limits);
    walk.cache.ranges.reserve(std::min(limits.max_ranges, r.text.size() / r.search.size() + 1));
    Walk::Step step;
    if (!r.use_regex && plain_ascii_needle(r.search, r.case_sensitive)) {
        step = scan_literal(r.text, std::string(r.search), r.case_sensitive, r.whole_word, walk);
    } else {
        auto re = compile_find_pattern(r.search, r.case_sensitive, r.whole_word, r.use_regex);
        if (!re) return re.failure();
        step = scan_regex(r.text, *re, std::max<std::size_t>(limits.check_every_bytes, 1), r.use_regex, walk);
    }
    if (step == Walk::Step::Cancelled || cancel.is_cancelled()) return Failure{std::string(kFindCancelled)};

    FindScanResult out;
    out.cache = std::move(walk.cache);
    out.current_match = out.cache.approximate ? 0 : cached_current_match(out.cache, r.selection_from, r.selection_to);
    return out;
}

std::uint64_t current_match_index(const std::vector<FindRange>& ranges, std::uint64_t from, std::uint64_t to) {
    if (ranges.empty()) return 0;
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), to,
                                     [](std::uint64_t v, const FindRange& r) { return v < r.first; });
    const auto d = static_cast<std::uint64_t>(it - ranges.begin());
    if (d > 0 && ranges[d - 1].second > from) return d;
    return d < ranges.size() ? d + 1 : 1;
}

std::uint64_t cached_current_match(const FindScanCache& cache, std::uint64_t from, std::uint64_t to) {
    if (cache.approximate || cache.ranges.size() != cache.match_count) return 0;
    return current_match_index(cache.ranges, from, to);
}

}  // namespace vornalith::search

/*
 * Turns search candidates into scored, highlighted result rows and puts those rows in display
 * order. A `Scorer` compiles the query's glob or regex once and keeps a reference to the query, so
 * the query must outlive it. `rank` adds up name, content and time scores and drops candidates
 * that match nowhere; `highlight` then fills in the marked fragments, which lets a caller pay for
 * highlighting on surviving rows only. Both halves follow the same three query modes: glob, regex
 * and literal terms. Offsets throughout are byte offsets, and text compared without case is
 * lowered first, then mapped back to the original bytes.
 */
#include "scoring.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "search/query.h"
#include "text/unicode.h"
#include "words.h"

namespace vornalith::search {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// Limit in bytes on the part of a long matched line that is kept; the ellipses come on top of it.
constexpr std::size_t kDisplayBytes = 80;
// Bytes of context kept in front of the first match when a long line is cut.
constexpr std::size_t kAnchorLead = 20;

// An empty result is not reported as an error: `name_score` then gives 0, `fragments` returns the
// text unmarked and `anchor` finds nothing.
std::optional<text::Regex> compile_term(std::string_view pattern, bool case_sensitive) {
    text::RegexOptions options;
    options.case_insensitive = !case_sensitive;
    return text::Regex::compile(pattern, options);
}

// Yields one unmarked fragment even for empty text, so callers get a non-empty list.
std::vector<MatchFragment> whole(std::string_view text) { return {MatchFragment{std::string(text), false}}; }

// Literal pieces of a glob: the runs of plain characters between wildcards and classes.
std::vector<std::string> glob_literal_pieces(std::string_view term, bool case_sensitive) {
    // For the term "foo*[ab]bar?" the result is "foo" and "bar": each wildcard or opening bracket
    // ends the current run, and the characters inside the class are skipped.
    std::vector<std::string> pieces;
    auto patterns = expand_glob_braces(term);
    // Without pieces `fragments` shows the text unmarked, so a failed brace expansion costs the
    // highlighting and nothing else here.
    if (!patterns) return pieces;
    auto keep = [&](std::string& piece) {
        if (piece.empty()) return;
        std::string p = case_sensitive ? piece : lower(piece);
        // Patterns expanded from one brace group often share their literals; each distinct piece
        // is kept once, in order of first appearance.
        if (std::find(pieces.begin(), pieces.end(), p) == pieces.end()) pieces.push_back(std::move(p));
        piece.clear();
    };
    for (const auto& pattern : *patterns) {
        std::string piece;
        bool in_class = false;
        for (char c : pattern) {
            if (in_class) {
                if (c == ']') in_class = false;
            } else if (c == '*' || c == '?') {
                keep(piece);
            } else if (c == '[') {
                keep(piece);
                in_class = true;
            } else if (c != ']') {
                piece.push_back(c);
            }
        }
        // The last run has no wildcard after it to flush it.
        keep(piece);
    }
    return pieces;
}

// Rewards early matches: position 0 gives 1, position 3 gives 0.25. Adding 1 keeps position 0 from
// dividing by zero.
float inv(std::size_t p) { return 1.0f / (static_cast<float>(p) + 1.0f); }

}  // namespace

Scorer::Scorer(const SearchQuery& query) : query_(query) {
    // `terms.front()` below needs at least one term. With none, the matchers stay empty.
    if (query.terms.empty()) return;
    if (query.is_glob) {
        // The matcher uses the raw query, while the pieces for highlighting come from the first
        // term.
        glob_ = Glob::compile(query.raw, !query.case_sensitive);
        glob_pieces_ = glob_literal_pieces(query.terms.front(), query.case_sensitive);
    } else if (query.use_regex) {
        // The group makes both word boundaries apply to the whole pattern. Without it, "a|b" would
        // become "\ba|b\b", where each alternative is bounded on one side only.
        name_regex_ = compile_term(query.whole_word ? "\\b(?:" + query.raw + ")\\b" : query.raw, query.case_sensitive);
        fragment_regex_ = compile_term(query.terms.front(), query.case_sensitive);
    }
}

float Scorer::name_score(const SearchCandidate& c) const {
    const auto& q = query_;
    if (q.is_glob) {
        if (!glob_) return 0.0f;
        return (glob_->matches(c.file_name) ? 4.0f : 0.0f) + (glob_->matches(c.path) ? 2.0f : 0.0f);
    }
    if (q.use_regex) {
        if (!name_regex_) return 0.0f;
        return (name_regex_->is_match(c.file_name) ? 4.0f : 0.0f) + (name_regex_->is_match(c.path) ? 2.0f : 0.0f);
    }
    // Only the candidate's side is lowered here, so the query's normalized text and terms must
    // already be in lower case when case is ignored.
    const std::string name_l = q.case_sensitive ? c.file_name : lower(c.file_name);
    const std::string path_l = q.case_sensitive ? c.path : lower(c.path);
    const std::string_view name_v = c.file_name;
    // The stem ends at the first dot, so "notes.tar.gz" gives "notes". A name without a dot is its
    // own stem, because `substr` accepts the npos length.
    const std::string stem_raw(name_v.substr(0, name_v.find('.')));
    const std::string stem = q.case_sensitive ? stem_raw : lower(stem_raw);
    auto occurs = [&](std::string_view hay, std::string_view needle) { return find_term(hay, needle, q.whole_word); };

    float s = 0.0f;
    if (name_l == q.normalized) s += 8.0f;
    if (stem == q.normalized) s += 7.0f;
    // In whole-word mode the prefix bonus needs the first whole-word hit to be at 0; a missing hit
    // is an empty optional and compares unequal.
    const bool prefix = q.whole_word ? occurs(name_l, q.normalized) == std::optional<std::size_t>(0)
                                     : std::string_view(name_l).starts_with(q.normalized);
    if (prefix) s += 5.0f;
    if (auto p = occurs(name_l, q.normalized)) s += 4.0f + inv(*p);
    bool all_in_name = true;
    for (const auto& term : q.terms) {
        if (auto p = occurs(name_l, term)) {
            s += 2.4f + 0.5f * inv(*p);
        } else {
            // A term absent from the name can still earn a smaller score from the path, so a path
            // match alone keeps a candidate in the results.
            all_in_name = false;
            if (auto pp = occurs(path_l, term)) s += 1.4f + 0.25f * inv(*pp);
        }
    }
    if (all_in_name) s += 1.5f;
    return s;
}

// BM25 with k1 = 1.2 and b = 0.75; the 2.2 below is k1 + 1. A term that occurs once in a document
// of average length has tf + k = 2.2, so it contributes just its idf.
float content_score(const SearchCandidate& c, const CorpusStats& corpus) {
    if (corpus.document_count == 0) return 0.0f;
    const float n = static_cast<float>(corpus.document_count);
    // NaN needs its own test, since `std::max(NaN, 1.0f)` returns NaN. The floor of 1 prevents a
    // division by zero.
    const float avgdl = std::isnan(corpus.average_length) ? 1.0f : std::max(corpus.average_length, 1.0f);
    // Length normalisation: an average document gives k = 1.2, one twice as long gives 2.1, which
    // lowers the worth of each occurrence.
    const float k = 1.2f * (0.25f + 0.75f * c.document_length / avgdl);
    float sum = 0.0f;
    for (const auto& term : corpus.query.terms) {
        auto tf_it = c.term_frequencies.find(term);
        const float tf = tf_it == c.term_frequencies.end() ? 0.0f : static_cast<float>(tf_it->second);
        if (tf == 0.0f) continue;
        auto df_it = c.document_frequencies.find(term);
        // A term found in the candidate but without a recorded document frequency counts as
        // occurring in one document.
        const float df = df_it == c.document_frequencies.end() ? 1.0f : static_cast<float>(df_it->second);
        // The 1 added inside the logarithm keeps common terms from scoring negative: with n = 10
        // and df = 10 the result is about 0.047.
        const float idf = std::log((n - df + 0.5f) / (df + 0.5f) + 1.0f);
        const float denom = tf + k;
        sum += idf * (tf * 2.2f) / (std::isnan(denom) ? 1.0f : std::max(denom, 1.0f));
    }
    return sum;
}

// Hyperbolic decay from 1 towards 0: an age of one period gives 0.5, three periods give 0.25. A
// missing time gives 0, the same as infinitely old.
float freshness_decay(std::optional<std::int64_t> at, std::int64_t now_ms, float period_days) {
    if (!at) return 0.0f;
    // A time in the future, for instance from a skewed clock, counts as age 0 and cannot push the
    // result above 1.
    const std::int64_t age = std::max<std::int64_t>(now_ms - *at, 0);
    const float days = static_cast<float>(age) / 86'400'000.0f;
    return 1.0f / (days / period_days + 1.0f);
}

std::optional<SearchResultRow> Scorer::score(const SearchCandidate& c, const CorpusStats& corpus,
                                             std::int64_t now_ms) const {
    auto row = rank(c, corpus, now_ms);
    if (row) highlight(*row, c);
    return row;
}

// Expects a row that `rank` made from the same candidate. Lines are appended, so a second call on
// the same row would repeat them.
void Scorer::highlight(SearchResultRow& row, const SearchCandidate& c) const {
    row.filename_fragments = fragments(c.file_name);
    row.matched_lines.reserve(c.matched_lines.size());
    for (const auto& raw : c.matched_lines) row.matched_lines.push_back(matched_line(raw));
}

// Leaves `filename_fragments` and `matched_lines` unfilled; `highlight` supplies them.
std::optional<SearchResultRow> Scorer::rank(const SearchCandidate& c, const CorpusStats& corpus,
                                            std::int64_t now_ms) const {
    const float name = name_score(c);
    const float content = content_score(c, corpus);
    if (name <= 0.0f && content <= 0.0f) return std::nullopt;
    SearchResultRow row;
    row.filename_score = name;
    row.content_score = content;
    // Changes on disk fade over a week and changes made in the app over a day, so the second
    // signal falls off much faster.
    row.freshness_score = freshness_decay(c.file_modified_disk_at, now_ms, 7.0f);
    row.usage_score = freshness_decay(c.file_modified_app_at, now_ms, 1.0f);
    // Each decay is at most 1, so time adds no more than 0.25 in total: enough to separate close
    // matches, but little beside a good name match.
    row.final_score = ((1.6f * name + content) + 0.15f * row.freshness_score) + 0.1f * row.usage_score;
    row.path = c.path;
    row.disk_path = c.disk_path;
    row.file_name = c.file_name;
    row.source = c.source;
    row.extension = c.extension;
    row.size_bytes = c.size_bytes;
    row.file_modified_app_at = c.file_modified_app_at;
    row.file_modified_disk_at = c.file_modified_disk_at;
    row.match_count = c.match_count;
    return row;
}

// Cuts the text into alternating marked and unmarked pieces that join up to the original text
// again. When case is ignored, the terms must already be in lower case, because only the text is
// lowered here.
std::vector<MatchFragment> split_text_by_terms(std::string_view text, const std::vector<std::string>& terms,
                                               bool case_sensitive, bool whole_word) {
    if (text.empty()) return whole(text);
    std::vector<std::string_view> ordered;
    for (const auto& t : terms) {
        // An empty term would match at `p` with length 0, and the loop below would never advance.
        if (!t.empty()) ordered.push_back(t);
    }
    // Longest first, together with the strict comparison in the loop, lets the longest term win at
    // a shared position: with "note" and "notebook", the text "notebook" is marked whole.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto a, auto b) { return a.size() > b.size(); });

    // Positions are found in `hay` and mapped back to `text` through `origin`.
    LoweredText lowered;
    if (!case_sensitive) lowered = lower_with_origins(text);
    const std::string_view hay = case_sensitive ? text : std::string_view(lowered.text);
    // `origin` has one entry past the last byte, so a match that ends at the end of `hay` maps to
    // `text.size()`.
    auto to_text = [&](std::size_t pos) { return case_sensitive ? pos : lowered.origin[pos]; };
    // An end that falls inside the expansion of one character moves to that character's end.
    auto round_end = [&](std::size_t pos) {
        // Take "İ", two bytes that lower to "i" plus a two-byte combining dot. A match of "i" ends
        // at 1, which still maps to the start of "İ" and would give an empty fragment; moving the
        // end to 3 marks the whole character.
        if (!case_sensitive) {
            while (pos < hay.size() && pos > 0 && lowered.origin[pos] == lowered.origin[pos - 1]) ++pos;
        }
        return pos;
    };

    std::vector<MatchFragment> out;
    std::size_t p = 0;
    std::size_t emitted = 0;  // in `text`
    while (p < hay.size()) {
        std::optional<std::size_t> best;
        std::size_t best_len = 0;
        for (auto term : ordered) {
            auto at = find_term(hay, term, whole_word, p);
            if (at && (!best || *at < *best)) {
                best = at;
                best_len = term.size();
            }
        }
        if (!best) break;
        const std::size_t start = to_text(*best);
        const std::size_t end_hay = round_end(*best + best_len);
        const std::size_t end = to_text(end_hay);
        if (start > emitted) out.push_back({std::string(text.substr(emitted, start - emitted)), false});
        if (end > start) out.push_back({std::string(text.substr(start, end - start)), true});
        emitted = std::max(emitted, end);
        // Continuing behind the match keeps marked pieces from overlapping.
        p = end_hay;
    }
    // Adds the tail after the last match, which is the whole text when nothing matched.
    if (emitted < text.size() || out.empty()) out.push_back({std::string(text.substr(emitted)), false});
    return out;
}

std::vector<MatchFragment> Scorer::fragments(std::string_view text) const {
    const auto& q = query_;
    if (text.empty() || q.terms.empty()) return whole(text);
    if (q.is_glob) {
        if (glob_pieces_.empty()) return whole(text);
        // Whole-word matching is off because a glob's literal is often part of a word, as "rep"
        // from "rep*" is in "report".
        return split_text_by_terms(text, glob_pieces_, q.case_sensitive, false);
    }
    if (q.use_regex) {
        if (!fragment_regex_) return whole(text);
        std::vector<MatchFragment> out;
        std::size_t prev = 0;
        for (const auto& m : fragment_regex_->find_all(text)) {
            // A pattern such as "x*" can match nothing at a position; such matches would add empty
            // marked pieces.
            if (m.start == m.end) continue;
            if (m.start > prev) out.push_back({std::string(text.substr(prev, m.start - prev)), false});
            // The gaps are measured from the previous end, so this relies on `find_all` giving its
            // matches in order and without overlap.
            out.push_back({std::string(text.substr(m.start, m.size())), true});
            prev = m.end;
        }
        if (prev < text.size()) out.push_back({std::string(text.substr(prev)), false});
        if (out.empty()) return whole(text);
        return out;
    }
    return split_text_by_terms(text, q.terms, q.case_sensitive, q.whole_word);
}

// Gives the byte offset in `text` of the earliest match, which `matched_line` uses to place its
// window. Only the position matters, so terms need no sorting by length here.
std::optional<std::size_t> Scorer::anchor(std::string_view text) const {
    const auto& q = query_;
    if (q.use_regex) {
        if (!fragment_regex_) return std::nullopt;
        auto m = fragment_regex_->find(text);
        if (!m) return std::nullopt;
        return m->start;
    }
    LoweredText lowered;
    if (!q.case_sensitive) lowered = lower_with_origins(text);
    const std::string_view hay = q.case_sensitive ? text : std::string_view(lowered.text);
    std::optional<std::size_t> best;
    for (const auto& term : q.terms) {
        if (term.empty()) continue;
        auto at = find_term(hay, term, q.whole_word);
        if (at && (!best || *at < *best)) best = at;
    }
    if (!best || q.case_sensitive) return best;
    // Lower-casing can change byte lengths: in "İx" the "x" is at 3 in the lowered text but at 2
    // in the original. The case-sensitive path returns earlier because its `origin` is empty.
    return lowered.origin[*best];
}

// The line is trimmed and shortened first and highlighted last, so the fragments cover exactly
// what is displayed, ellipses included.
MatchedLine Scorer::matched_line(const RawMatchedLine& raw) const {
    const std::string line(text::trim_white_space(raw.text));
    std::string display;
    if (line.size() <= kDisplayBytes) {
        display = line;
    } else {
        std::optional<std::size_t> a;
        if (!query_.terms.empty() && !query_.is_glob) a = anchor(line);
        if (!a) {
            display = line.substr(0, text::floor_char_boundary(line, kDisplayBytes));
            display += kEllipsis;
        } else {
            // The test avoids unsigned wrap-around for a match near the start. In a 300-byte ASCII
            // line, a match at 100 shows bytes 80 to 160 with an ellipsis on both sides; a match
            // at 12 starts the window at 0.
            std::size_t start = *a < kAnchorLead ? 0 : *a - kAnchorLead;
            // UTF-8 continuation bytes have the form 10xxxxxx. Moving forward past them keeps the
            // window from opening in the middle of a character.
            while (start > 0 && start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) {
                ++start;
            }
            std::size_t end = start + kDisplayBytes;
            end = end >= line.size() ? line.size() : text::floor_char_boundary(line, end);
            if (start > 0) display += kEllipsis;
            display += line.substr(start, end - start);
            if (end < line.size()) display += kEllipsis;
        }
    }
    // A missing line number is reported as 0.
    return MatchedLine{raw.line_number.value_or(0), fragments(display)};
}

// Compiles the query's matchers on every call; for many candidates, keep one `Scorer` instead.
std::optional<SearchResultRow> score_search_candidate(const SearchCandidate& c, const CorpusStats& corpus,
                                                      std::int64_t now_ms) {
    return Scorer(corpus.query).score(c, corpus, now_ms);
}

std::vector<MatchFragment> build_match_fragments(std::string_view text, const SearchQuery& query) {
    return Scorer(query).fragments(text);
}

MatchedLine build_matched_line(const RawMatchedLine& raw, const SearchQuery& query) {
    return Scorer(query).matched_line(raw);
}

namespace {

// A higher score sorts first, then name and path in ascending byte order. Callers pass names and
// paths already lowered, so rows that differ only in letter case come out equivalent.
std::weak_ordering compare_keys(float a_score, std::string_view a_name, std::string_view a_path, float b_score,
                                std::string_view b_name, std::string_view b_path) {
    if (!std::isnan(a_score) && !std::isnan(b_score) && a_score != b_score) {
        return a_score > b_score ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    if (auto c = a_name <=> b_name; c != 0) return c == std::strong_ordering::less ? std::weak_ordering::less
                                                                                 : std::weak_ordering::greater;
    if (auto c = a_path <=> b_path; c != 0) return c == std::strong_ordering::less ? std::weak_ordering::less
                                                                                 : std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace

// Lowers four strings per comparison, which is why `search_result_order` prepares its keys
// beforehand.
std::weak_ordering compare_search_results(const SearchResultRow& a, const SearchResultRow& b) {
    return compare_keys(a.final_score, lower(a.file_name), lower(a.path), b.final_score, lower(b.file_name),
                        lower(b.path));
}

std::vector<std::size_t> search_result_order(const std::vector<SearchResultRow>& rows, std::size_t limit) {
    struct Key {
        std::size_t index;
        std::string name;
        std::string path;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys.push_back({i, lower(rows[i].file_name), lower(rows[i].path)});
    // The index breaks the remaining ties, so a partial sort gives the stable order's first rows.
    auto before = [&](const Key& a, const Key& b) {
        const auto c = compare_keys(rows[a.index].final_score, a.name, a.path, rows[b.index].final_score, b.name, b.path);
        return c != 0 ? c < 0 : a.index < b.index;
    };
    // Clamping comes before the cast: the default limit of SIZE_MAX would not fit a signed offset.
    const auto mid = keys.begin() + static_cast<std::ptrdiff_t>(std::min(limit, keys.size()));
    // Only the rows before `mid` end up sorted; the rest are in no particular order, so the loop
    // below stops at `mid`.
    std::partial_sort(keys.begin(), mid, keys.end(), before);
    std::vector<std::size_t> order;
    order.reserve(static_cast<std::size_t>(mid - keys.begin()));
    for (auto it = keys.begin(); it != mid; ++it) order.push_back(it->index);
    return order;
}

}  // namespace vornalith::search

/*
 * Turns typed text into a search query. Regex mode and glob-like input each keep the whole trimmed
 * text, in its typed case, as a single term; other input is split at Unicode white space after
 * optional lowering. Blank input leaves the term list empty.
 */
#include "search/query.h"

#include "text/unicode.h"
#include "words.h"

namespace vornalith::search {

namespace {

bool is_space_at(std::string_view s, std::size_t i, std::size_t& next) {
    next = i;
    return text::is_white_space(text::next_code_point(s, next));
}

}  // namespace

std::string_view trim_end_unicode_space(std::string_view s) {
    // Walk back one character at a time: only the trailing ones are decoded.
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t next = 0;
        // The decoded character must end exactly at end; otherwise the bytes stepped over do not
        // form one whole character and trimming stops.
        if (!is_space_at(s, start, next) || next != end) break;
        end = start;
    }
    return s.substr(0, end);
}

// Leaves pos just behind the returned term, so repeated calls walk the text: "foo bar" gives foo
// with pos 3, bar with pos 7, then nothing.
std::optional<std::string> next_query_term(std::string_view s, std::size_t& pos) {
    std::size_t next = 0;
    while (pos < s.size() && is_space_at(s, pos, next)) pos = next;
    if (pos >= s.size()) return std::nullopt;
    const std::size_t start = pos;
    while (pos < s.size() && !is_space_at(s, pos, next)) pos = next;
    return std::string(s.substr(start, pos - start));
}

bool looks_like_glob(std::string_view t) {
    auto has = [&](char c) { return t.find(c) != std::string_view::npos; };
    return has('*') || has('?') || (has('[') && has(']')) || (has('{') && has('}'));
}

SearchQuery build_search_query(std::string_view typed, const QueryFlags& flags) {
    SearchQuery q;
    q.raw = std::string(text::trim_white_space(typed));
    q.normalized = flags.case_sensitive ? q.raw : lower(q.raw);
    q.case_sensitive = flags.case_sensitive;
    q.whole_word = flags.whole_word;
    q.use_regex = flags.use_regex;
    if (flags.use_regex) {
        // Regex mode is tested first, so a* is not treated as a glob there.
        if (!q.raw.empty()) q.terms.push_back(q.raw);
    } else if (looks_like_glob(q.raw)) {
        q.terms.push_back(q.raw);
        q.is_glob = true;
    } else {
        std::size_t pos = 0;
        while (auto term = next_query_term(q.normalized, pos)) q.terms.push_back(std::move(*term));
    }
    return q;
}

}  // namespace vornalith::search

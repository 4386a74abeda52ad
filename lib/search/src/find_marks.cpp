#include "search/find_marks.h"

#include <algorithm>

namespace vornalith::search {

namespace {

// Moves through a UTF-8 text by UTF-16 positions, forward only.
class Utf16Walk {
public:
    explicit Utf16Walk(std::string_view text) : text_(text) {}

    std::size_t byte_at(std::uint64_t unit) {
        while (unit_ < unit && byte_ < text_.size()) {
            const auto lead = static_cast<unsigned char>(text_[byte_]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            byte_ = std::min(text_.size(), byte_ + length);
            unit_ += length == 4 ? 2 : 1;
        }
        return byte_;
    }

private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::uint64_t unit_ = 0;
};

// The group a run of digits names: the longest leading number that is a group, with the digits
// left over; none when no prefix is one (group 0 is named by $& only).
std::optional<std::pair<std::size_t, std::string_view>> named_group(std::string_view digits, std::size_t groups) {
    // No pattern has 100,000 groups: longer prefixes name none.
    for (std::size_t length = std::min<std::size_t>(digits.size(), 5); length > 0; --length) {
        std::size_t n = 0;
        for (char c : digits.substr(0, length)) n = n * 10 + static_cast<std::size_t>(c - '0');
        if (n > 0 && n < groups) return std::pair{n, digits.substr(length)};
    }
    return std::nullopt;
}

std::string expand(std::string_view replacement, const text::Captures& match) {
    std::string out;
    std::size_t i = 0;
    while (i < replacement.size()) {
        const char c = replacement[i];
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (c != '$' || (next != '&' && next != '$' && (next < '0' || next > '9'))) {
            out += c;
            ++i;
        } else if (next == '&' || next == '$') {
            out += next == '&' ? match.str(0) : "$";
            i += 2;
        } else {
            std::size_t end = i + 1;
            while (end < replacement.size() && replacement[end] >= '0' && replacement[end] <= '9') ++end;
            const std::string_view digits = replacement.substr(i + 1, end - i - 1);
            if (auto group = named_group(digits, match.size())) {
                out += match.str(group->first);
                out += group->second;
            } else {
                out += replacement.substr(i, end - i);
            }
            i = end;
        }
    }
    return out;
}

bool same(const FindRange& range, std::uint64_t from, std::uint64_t to) { return range.first == from && range.second == to; }

}  // namespace

std::vector<FindRange> ranges_within(const std::vector<FindRange>& ranges, std::uint64_t from, std::uint64_t to,
                                     std::size_t limit) {
    // Matches do not overlap, so their ends increase with their starts.
    auto it = std::lower_bound(ranges.begin(), ranges.end(), from,
                               [](const FindRange& r, std::uint64_t v) { return r.second < v; });
    std::vector<FindRange> out;
    for (; it != ranges.end() && it->first <= to && out.size() < limit; ++it) out.push_back(*it);
    return out;
}

std::optional<FindRange> step_match(const std::vector<FindRange>& ranges, std::uint64_t from, std::uint64_t to,
                                    bool backward) {
    if (ranges.empty()) return std::nullopt;
    if (backward) {
        auto it = std::upper_bound(ranges.begin(), ranges.end(), from,
                                   [](std::uint64_t v, const FindRange& r) { return v < r.second; });
        if (it != ranges.begin() && same(*std::prev(it), from, to)) --it;
        return it == ranges.begin() ? ranges.back() : *std::prev(it);
    }
    auto it = std::lower_bound(ranges.begin(), ranges.end(), to,
                               [](const FindRange& r, std::uint64_t v) { return r.first < v; });
    if (it != ranges.end() && same(*it, from, to)) ++it;
    return it == ranges.end() ? ranges.front() : *it;
}

Result<std::vector<FindEdit>> replacement_edits(std::string_view text, const FindQuery& query,
                                                std::span<const FindRange> ranges, std::string_view replacement,
                                                const text::MatchWatch& watch) {
    std::vector<FindEdit> edits;
    edits.reserve(ranges.size());
    if (!query.use_regex || replacement.find('$') == std::string_view::npos) {
        for (const auto& range : ranges) edits.push_back({range, std::string(replacement)});
        return edits;
    }
    // $& and $$ need the match's text only; a group is read by matching again, anchored: each
    // match at its own start only, so a slow pattern costs one attempt per match, not a search
    // through the rest of the text.
    bool names_groups = false;
    for (std::size_t i = 1; i < replacement.size(); ++i) {
        names_groups = names_groups || (replacement[i - 1] == '$' && replacement[i] >= '0' && replacement[i] <= '9');
    }
    std::optional<text::Regex> re;
    if (names_groups) {
        auto compiled = compile_find_pattern(query.search, query.case_sensitive, query.whole_word, true, true);
        if (!compiled) return compiled.failure();
        re.emplace(std::move(*compiled));
    }
    Utf16Walk walk(text);
    for (const auto& range : ranges) {
        const std::size_t start = walk.byte_at(range.first);
        const std::size_t end = walk.byte_at(range.second);
        if (!re) {
            edits.push_back({range, expand(replacement, text::Captures(text, {text::Span{start, end}}))});
            continue;
        }
        auto read = re->captures_watched(text, start, watch);
        if (read.stopped) {
            const bool cancelled = watch.stop && watch.stop->load(std::memory_order_relaxed);
            return Failure{std::string(cancelled ? kFindCancelled : kReplaceTooSlow)};
        }
        // The scan's match, read from its start, is found again; anything else is a fault of ours.
        if (!read.captures || read.captures->whole().start != start || read.captures->whole().end != end) {
            return Failure{"The replacement could not be made: a match was not found again."};
        }
        edits.push_back({range, expand(replacement, *read.captures)});
    }
    return edits;
}

}  // namespace vornalith::search

// What the editor draws and does with a completed find scan: the stored matches within a stretch
// of the text, the match find next or previous moves to, and the texts that replace matches.
// Positions are the scan's UTF-16 code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/find_scan.h"
#include "text/result.h"

namespace vornalith::search {

// The query a scan ran with, kept beside its result.
struct FindQuery {
    std::string search;
    bool case_sensitive = false;
    bool whole_word = false;
    bool use_regex = false;
};

// The ranges that touch from..to (an empty match on its edges included), at most `limit` of them.
std::vector<FindRange> ranges_within(const std::vector<FindRange>& ranges, std::uint64_t from, std::uint64_t to,
                                     std::size_t limit);

// The match after the selection from..to (before it when `backward`), other than the selection
// itself, wrapping around the text; none without ranges.
std::optional<FindRange> step_match(const std::vector<FindRange>& ranges, std::uint64_t from, std::uint64_t to,
                                    bool backward);

struct FindEdit {
    FindRange range;
    std::string insert;
};

inline constexpr std::string_view kReplaceTooSlow =
    "The replacement could not be made: the pattern took too long to match.";

// The edit replacing each of `ranges` (matches of `query` in `text`): the replacement as it stands
// for a literal query; for a regular expression, $& inserts the match, $n its group n (the longest
// number naming a group) and $$ a dollar. The groups are read again under `watch`: when it stops
// the reading, no edit is made (kFindCancelled for its stop flag, else kReplaceTooSlow).
Result<std::vector<FindEdit>> replacement_edits(std::string_view text, const FindQuery& query,
                                                std::span<const FindRange> ranges, std::string_view replacement,
                                                const text::MatchWatch& watch);

}  // namespace vornalith::search

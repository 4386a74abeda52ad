// The editor's find scan: counts the matches of the find query in the whole document, keeps where
// they are (in UTF-16 code units, the editor's positions) and says which one is current.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "search/records.h"
#include "text/regex.h"
#include "text/result.h"

namespace vornalith::search {

inline constexpr std::string_view kFindCancelled = "Cancelled";

struct FindScanRequest {
    std::string_view text;
    std::string_view search;
    bool case_sensitive = false;
    bool whole_word = false;
    bool use_regex = false;
    std::uint64_t selection_from = 0;
    std::uint64_t selection_to = 0;
};

using FindRange = std::pair<std::uint64_t, std::uint64_t>;

struct FindScanCache {
    std::vector<FindRange> ranges;  // increasing, at most FindScanLimits::max_ranges
    std::uint64_t match_count = 0;
    bool approximate = false;
};

struct FindScanResult {
    FindScanCache cache;
    std::uint64_t current_match = 0;
};

struct FindScanLimits {
    std::size_t max_ranges = 1'000'000;
    std::chrono::milliseconds budget{5000};
    std::size_t check_every_matches = 10'000;
    // A query with few matches in a long text still sees cancel and budget this often.
    std::size_t check_every_bytes = 4u << 20;
};

// The compiled find query: the search as a pattern (escaped unless `use_regex`), within word bounds
// when `whole_word`, matching only at the search's start offset when `anchored`; fails with
// "Invalid regex: " and the engine's message.
Result<text::Regex> compile_find_pattern(std::string_view search, bool case_sensitive, bool whole_word, bool use_regex,
                                         bool anchored = false);

Result<FindScanResult> scan_editor_find(const FindScanRequest& request, const SearchCancelToken& cancel,
                                        const FindScanLimits& limits = {});

// 1-based index of the match under or after the selection, wrapping to the first; 0 without ranges.
std::uint64_t current_match_index(const std::vector<FindRange>& ranges, std::uint64_t from, std::uint64_t to);

// The answer of a selection change from a cached scan.
std::uint64_t cached_current_match(const FindScanCache& cache, std::uint64_t from, std::uint64_t to);

}  // namespace vornalith::search

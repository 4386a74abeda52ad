// The records that pass between the stages of the library search (query, candidates, scoring) and
// the editor's find scan, with the JSON form of the answer rows.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vornalith::search {

// A shared stop flag: set once by a newer request or a cancel command, polled by the work.
class SearchCancelToken {
public:
    SearchCancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool is_cancelled() const { return flag_->load(std::memory_order_relaxed); }
    // For work that watches the flag itself (a regular expression's match).
    const std::atomic<bool>& flag() const { return *flag_; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

inline constexpr std::string_view kSearchCancelled = "Search cancelled.";

// Answers the cancellation error when the token is set.
std::optional<std::string> check_search_cancelled(const SearchCancelToken& token);

struct SearchQuery {
    std::string raw;
    std::string normalized;
    std::vector<std::string> terms;
    bool case_sensitive = false;
    bool whole_word = false;
    bool use_regex = false;
    bool is_glob = false;
};

struct RawMatchedLine {
    std::optional<std::uint64_t> line_number;
    std::string text;
};

using TermCounts = std::map<std::string, std::uint64_t>;

struct SearchCandidate {
    std::string path;       // display text: bytes that are not UTF-8 are U+FFFD
    std::string disk_path;  // the exact bytes, which name the file
    std::string file_name;
    std::optional<std::string> extension;
    std::string source;
    std::optional<std::uint64_t> size_bytes;
    std::optional<std::int64_t> file_modified_disk_at;
    std::optional<std::int64_t> file_modified_app_at;
    std::vector<RawMatchedLine> matched_lines;
    TermCounts term_frequencies;
    TermCounts document_frequencies;
    std::uint64_t match_count = 0;
    float document_length = 1.0f;
};

struct CorpusStats {
    const SearchQuery& query;
    std::size_t document_count = 0;
    float average_length = 1.0f;
};

struct MatchFragment {
    std::string text;
    bool is_match = false;
    bool operator==(const MatchFragment&) const = default;
};

struct MatchedLine {
    std::uint64_t line_number = 0;
    std::vector<MatchFragment> fragments;
};

// One answer row before the command adds the read grant.
struct SearchResultRow {
    std::string path;
    std::string disk_path;  // not part of the JSON row: where the grant is made
    std::string file_name;
    std::optional<std::string> extension;
    std::string source;
    std::optional<std::uint64_t> size_bytes;
    std::optional<std::int64_t> file_modified_app_at;
    std::optional<std::int64_t> file_modified_disk_at;
    std::vector<MatchedLine> matched_lines;
    std::uint64_t match_count = 0;
    std::vector<MatchFragment> filename_fragments;
    float filename_score = 0;
    float content_score = 0;
    float freshness_score = 0;
    float usage_score = 0;
    float final_score = 0;
};

// The row as the page reads it, keys in their fixed order; a score that is not finite is null.
nlohmann::ordered_json to_json(const SearchResultRow& row, std::string_view document_id,
                               std::uint64_t document_generation);

}  // namespace vornalith::search

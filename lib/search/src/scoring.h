// Result rows from candidates: the name score, the BM25 content score, the two time decays, the
// highlighted pieces of names and lines, and the order of the rows.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glob.h"
#include "search/records.h"
#include "text/regex.h"

namespace vornalith::search {

// The query's matchers, compiled once per search instead of once per candidate.
class Scorer {
public:
    explicit Scorer(const SearchQuery& query);

    float name_score(const SearchCandidate& c) const;
    std::vector<MatchFragment> fragments(std::string_view text) const;
    MatchedLine matched_line(const RawMatchedLine& raw) const;
    // Nothing when the candidate matches neither by name nor by content.
    std::optional<SearchResultRow> score(const SearchCandidate& c, const CorpusStats& corpus,
                                         std::int64_t now_ms) const;
    // The scores alone: a search highlights only the rows that survive its limit.
    std::optional<SearchResultRow> rank(const SearchCandidate& c, const CorpusStats& corpus,
                                        std::int64_t now_ms) const;
    void highlight(SearchResultRow& row, const SearchCandidate& c) const;

private:
    std::optional<std::size_t> anchor(std::string_view text) const;

    const SearchQuery& query_;
    std::optional<Glob> glob_;
    std::vector<std::string> glob_pieces_;
    std::optional<text::Regex> name_regex_;      // whole-word wrapped when asked
    std::optional<text::Regex> fragment_regex_;  // the term as typed
};

float content_score(const SearchCandidate& c, const CorpusStats& corpus);
float freshness_decay(std::optional<std::int64_t> at, std::int64_t now_ms, float period_days);

std::optional<SearchResultRow> score_search_candidate(const SearchCandidate& c, const CorpusStats& corpus,
                                                      std::int64_t now_ms);
std::vector<MatchFragment> build_match_fragments(std::string_view text, const SearchQuery& query);
MatchedLine build_matched_line(const RawMatchedLine& raw, const SearchQuery& query);
std::vector<MatchFragment> split_text_by_terms(std::string_view text, const std::vector<std::string>& terms,
                                               bool case_sensitive, bool whole_word);

std::weak_ordering compare_search_results(const SearchResultRow& a, const SearchResultRow& b);
// The indices of the first `limit` rows in a stable order by compare_search_results, lower-casing
// each name once.
std::vector<std::size_t> search_result_order(const std::vector<SearchResultRow>& rows,
                                             std::size_t limit = SIZE_MAX);

}  // namespace vornalith::search

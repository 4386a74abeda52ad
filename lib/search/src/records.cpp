/*
 * Converts a search result row into JSON for output and turns a cancelled token into an error
 * message. Absent values and non-finite scores are written as null, so every key is present in
 * every row. The ordered JSON type keeps the keys in the order they are assigned.
 */
#include "search/records.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vornalith::search {

// A value means stop and carries the message; an empty result means the search may go on.
std::optional<std::string> check_search_cancelled(const SearchCancelToken& token) {
    if (token.is_cancelled()) return std::string(kSearchCancelled);
    return std::nullopt;
}

namespace {

nlohmann::ordered_json fragments_json(const std::vector<MatchFragment>& fragments) {
    // Starts as an explicit array so that no fragments give [] rather than null.
    auto out = nlohmann::ordered_json::array();
    for (const auto& f : fragments) out.push_back({{"text", f.text}, {"is_match", f.is_match}});
    return out;
}

// Written with the shortest digits that read back as the same float (21.4, not 21.399999618530273).
nlohmann::ordered_json score_json(float v) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // Parsing the short digits as a double makes 21.4f come out as 21.4, where a direct widening
    // would expose the float's rounding error. The string copy supplies the terminating null that
    // strtod needs and to_chars does not write.
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

template <class T>
nlohmann::ordered_json optional_json(const std::optional<T>& v) {
    if (!v) return nullptr;
    return *v;
}

}  // namespace

nlohmann::ordered_json to_json(const SearchResultRow& row, std::string_view document_id,
                               std::uint64_t document_generation) {
    auto lines = nlohmann::ordered_json::array();
    for (const auto& l : row.matched_lines) {
        lines.push_back({{"line_number", l.line_number}, {"fragments", fragments_json(l.fragments)}});
    }
    nlohmann::ordered_json j;
    j["path"] = row.path;
    j["file_name"] = row.file_name;
    j["extension"] = optional_json(row.extension);
    j["source"] = row.source;
    j["size_bytes"] = optional_json(row.size_bytes);
    j["file_modified_app_at"] = optional_json(row.file_modified_app_at);
    j["file_modified_disk_at"] = optional_json(row.file_modified_disk_at);
    j["matched_lines"] = std::move(lines);
    j["match_count"] = row.match_count;
    j["filename_fragments"] = fragments_json(row.filename_fragments);
    j["filename_score"] = score_json(row.filename_score);
    j["content_score"] = score_json(row.content_score);
    j["freshness_score"] = score_json(row.freshness_score);
    j["usage_score"] = score_json(row.usage_score);
    j["final_score"] = score_json(row.final_score);
    // The document's id and generation come from the caller, not from the row.
    j["document_id"] = std::string(document_id);
    j["document_generation"] = document_generation;
    return j;
}

}  // namespace vornalith::search

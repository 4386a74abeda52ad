#include "search/find_run.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <vector>

namespace vornalith {

nlohmann::ordered_json find_answer_json(std::uint64_t request_id, const FindAnswer& answer) {
    nlohmann::ordered_json j;
    j["requestId"] = request_id;
    j["matchCount"] = answer.match_count;
    j["currentMatch"] = answer.current_match;
    j["approximate"] = answer.approximate;
    return j;
}

Result<nlohmann::ordered_json> run_editor_find_scan(EditorFindState& state, std::string_view window,
                                                    std::shared_ptr<const std::string> text,
                                                    search::FindScanRequest request, std::uint64_t request_id) {
    request.text = *text;
    const auto token = state.begin(window, request_id);
    std::optional<Result<search::FindScanResult>> scanned;
    try {
        scanned.emplace(search::scan_editor_find(request, token));
    } catch (const std::exception& error) {
        return Failure{std::string("Failed to join find scan task: ") + error.what()};
    }
    if (!*scanned) return scanned->failure();
    search::FindScanResult& found = **scanned;
    const FindAnswer answer{found.cache.match_count, found.current_match, found.cache.approximate};
    search::FindQuery query{std::string(request.search), request.case_sensitive, request.whole_word, request.use_regex};
    state.complete(window, request_id, {std::move(found.cache), std::move(text), std::move(query)});
    return find_answer_json(request_id, answer);
}

namespace {

nlohmann::ordered_json range_json(const search::FindRange& range) { return {range.first, range.second}; }

const std::vector<search::FindRange>& ranges_of(const std::shared_ptr<const FindScanned>& scanned) {
    static const std::vector<search::FindRange> none;
    return scanned ? scanned->cache.ranges : none;
}

}  // namespace

nlohmann::ordered_json find_ranges_json(const EditorFindState& state, std::string_view window, std::uint64_t from,
                                        std::uint64_t to, std::uint64_t request_id) {
    const auto scanned = state.scanned(window);
    auto ranges = nlohmann::ordered_json::array();
    for (const auto& range : search::ranges_within(ranges_of(scanned), from, to, kFindMarksLimit)) {
        ranges.push_back(range_json(range));
    }
    return {{"requestId", request_id}, {"ranges", std::move(ranges)}};
}

nlohmann::ordered_json find_step_json(const EditorFindState& state, std::string_view window, std::uint64_t from,
                                      std::uint64_t to, bool backward, std::uint64_t request_id) {
    const auto scanned = state.scanned(window);
    const auto range = search::step_match(ranges_of(scanned), from, to, backward);
    return {{"requestId", request_id}, {"range", range ? range_json(*range) : nlohmann::ordered_json()}};
}

Result<nlohmann::ordered_json> find_replace_json(const EditorFindState& state, std::string_view window,
                                                 std::uint64_t from, std::uint64_t to, bool all,
                                                 std::string_view replacement, std::uint64_t request_id) {
    const auto scanned = state.scanned(window);
    const auto& ranges = ranges_of(scanned);
    std::span<const search::FindRange> chosen;
    if (all) {
        chosen = ranges;
    } else {
        const auto it = std::lower_bound(ranges.begin(), ranges.end(), search::FindRange{from, to});
        if (it != ranges.end() && *it == search::FindRange{from, to}) chosen = std::span(it, 1);
    }
    auto edits = nlohmann::ordered_json::array();
    if (!chosen.empty()) {
        auto made = search::replacement_edits(*scanned->text, scanned->query, chosen, replacement);
        if (!made) return made.failure();
        for (auto& edit : *made) edits.push_back({edit.range.first, edit.range.second, std::move(edit.insert)});
    }
    return nlohmann::ordered_json{{"requestId", request_id}, {"edits", std::move(edits)}};
}

}  // namespace vornalith

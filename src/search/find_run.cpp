/*
 * Answers the editor's find requests as JSON, from one stored scan for each window. A scan runs
 * first and leaves its matches, text and query in EditorFindState under its request id. Marks,
 * steps and replacements then name that id and work on the stored matches, so their positions
 * belong to the text that was scanned. Only a replacement goes back to the text, and it registers
 * itself like a scan so that it can be cancelled.
 */
#include "search/find_run.h"

#include <algorithm>
#include <chrono>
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
    // Replaces any text the request carried, so that the ranges found belong to the very text kept
    // beside them. `text` must not be null.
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
    // Taken before the cache is moved away below.
    const FindAnswer answer{found.cache.match_count, found.current_match, found.cache.approximate};
    search::FindQuery query{std::string(request.search), request.case_sensitive, request.whole_word, request.use_regex};
    // When a newer request or a cancel has taken the entry meanwhile, the state drops this result.
    // The answer still goes out under its own request id.
    state.complete(window, request_id, {std::move(found.cache), std::move(text), std::move(query)});
    return find_answer_json(request_id, answer);
}

namespace {

// Two numbers in braces make a JSON array: a match from 3 to 8 becomes [3, 8].
nlohmann::ordered_json range_json(const search::FindRange& range) { return {range.first, range.second}; }

// Shares ownership of the scan, so its matches stay valid for the caller while a newer scan
// replaces it. A success never holds a null pointer. A page that still names scan 4 after scan 5
// has completed gets the failure.
Result<std::shared_ptr<const FindScanned>> scan_of(const EditorFindState& state, std::string_view window,
                                                   std::uint64_t scan_id) {
    auto scanned = state.scanned(window);
    if (!scanned || scanned->request_id != scan_id) return Failure{std::string(kFindScanStale)};
    return scanned;
}

}  // namespace

Result<nlohmann::ordered_json> find_ranges_json(const EditorFindState& state, std::string_view window,
                                                std::uint64_t scan_id, std::uint64_t from, std::uint64_t to,
                                                std::uint64_t request_id) {
    const auto scanned = scan_of(state, window, scan_id);
    if (!scanned) return scanned.failure();
    // Made as an array from the start, since a default json would stay null when no match is
    // found.
    auto ranges = nlohmann::ordered_json::array();
    for (const auto& range : search::ranges_within((*scanned)->cache.ranges, from, to, kFindMarksLimit)) {
        ranges.push_back(range_json(range));
    }
    return nlohmann::ordered_json{{"requestId", request_id}, {"ranges", std::move(ranges)}};
}

Result<nlohmann::ordered_json> find_step_json(const EditorFindState& state, std::string_view window,
                                              std::uint64_t scan_id, std::uint64_t from, std::uint64_t to,
                                              bool backward, std::uint64_t request_id) {
    const auto scanned = scan_of(state, window, scan_id);
    if (!scanned) return scanned.failure();
    const auto range = search::step_match((*scanned)->cache.ranges, from, to, backward);
    // Without a match to go to, the default json stands for null.
    return nlohmann::ordered_json{{"requestId", request_id},
                                  {"range", range ? range_json(*range) : nlohmann::ordered_json()}};
}

Result<nlohmann::ordered_json> find_replace_json(EditorFindState& state, std::string_view window,
                                                 std::uint64_t scan_id, std::uint64_t from, std::uint64_t to,
                                                 bool all, std::string_view replacement, std::uint64_t request_id) {
    const auto scanned = scan_of(state, window, scan_id);
    if (!scanned) return scanned.failure();
    const auto& ranges = (*scanned)->cache.ranges;
    // Only a view into the stored matches, which `scanned` keeps alive to the end of the function.
    std::span<const search::FindRange> chosen;
    if (all) {
        chosen = ranges;
    } else {
        // Needs the ranges sorted by start, then end. With matches 2..5 and 8..11, the selection
        // 8..11 finds the second; 8..10 lands on the same one but is not equal to it, so nothing
        // is chosen.
        const auto it = std::lower_bound(ranges.begin(), ranges.end(), search::FindRange{from, to});
        if (it != ranges.end() && *it == search::FindRange{from, to}) chosen = std::span(it, 1);
    }
    auto edits = nlohmann::ordered_json::array();
    // With nothing chosen no request is registered, so a scan running in the window is not
    // cancelled for an empty answer.
    if (!chosen.empty()) {
        const auto token = state.begin(window, request_id);
        // The watch points at the token's flag, so the token has to outlive it. The time budget
        // starts here, not at the original scan.
        const text::MatchWatch watch(&token.flag(), std::chrono::steady_clock::now() + search::FindScanLimits{}.budget);
        auto made = search::replacement_edits(*(*scanned)->text, (*scanned)->query, chosen, replacement, watch);
        // Comes before the result is looked at, so that a failed replacement gives up its entry
        // too.
        state.finish(window, request_id);
        if (!made) return made.failure();
        for (auto& edit : *made) edits.push_back({edit.range.first, edit.range.second, std::move(edit.insert)});
    }
    return nlohmann::ordered_json{{"requestId", request_id}, {"edits", std::move(edits)}};
}

}  // namespace vornalith

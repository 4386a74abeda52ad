#include "search/find_run.h"

#include <exception>
#include <optional>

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
                                                    const search::FindScanRequest& request, std::uint64_t request_id) {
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
    state.complete(window, request_id, std::move(found.cache));
    return find_answer_json(request_id, answer);
}

}  // namespace vornalith

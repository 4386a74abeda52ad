#include "search/find_run.h"

#include <exception>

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
                                                    const FindScanArgs& args) {
    const auto token = state.begin(window, args.request_id);
    search::FindScanRequest request;
    request.text = args.text;
    request.search = args.search;
    request.case_sensitive = args.case_sensitive;
    request.whole_word = args.whole_word;
    request.use_regex = args.use_regex;
    request.selection_from = args.selection_from;
    request.selection_to = args.selection_to;
    search::Outcome<search::FindScanResult> scanned;
    try {
        scanned = search::scan_editor_find(request, token);
    } catch (const std::exception& error) {
        return Failure{std::string("Failed to join find scan task: ") + error.what()};
    }
    if (!scanned) return Failure{scanned.error};
    const FindAnswer answer{scanned.value->cache.match_count, scanned.value->current_match,
                            scanned.value->cache.approximate};
    state.complete(window, args.request_id, std::move(scanned.value->cache));
    return find_answer_json(args.request_id, answer);
}

}  // namespace vornalith

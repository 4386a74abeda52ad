// The editor's find scan of one window: registered in EditorFindState, run over the page's text,
// its result kept as the window's cache for later selection changes.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "search/search_state.h"

namespace vornalith {

// {requestId, matchCount, currentMatch, approximate}
nlohmann::ordered_json find_answer_json(std::uint64_t request_id, const FindAnswer& answer);

Result<nlohmann::ordered_json> run_editor_find_scan(EditorFindState& state, std::string_view window,
                                                    const search::FindScanRequest& request, std::uint64_t request_id);

}  // namespace vornalith

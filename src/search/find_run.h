// The editor's find scan of one window: registered in EditorFindState, run over the page's text,
// its result kept as the window's cache for later selection changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "search/search_state.h"

namespace vornalith {

// {requestId, matchCount, currentMatch, approximate}
nlohmann::ordered_json find_answer_json(std::uint64_t request_id, const FindAnswer& answer);

// Scans `text`, which the window's cache then keeps with the query.
Result<nlohmann::ordered_json> run_editor_find_scan(EditorFindState& state, std::string_view window,
                                                    std::shared_ptr<const std::string> text,
                                                    search::FindScanRequest request, std::uint64_t request_id);

// What the editor shows and does with the window's last scan, the one of request `scan_id`: when
// the window's last completed scan is another (or none), each fails with kFindScanStale, which the
// page answers by scanning again.
inline constexpr std::string_view kFindScanStale = "The find results are out of date.";
// {requestId, ranges: [[from, to]...]}: the matches that touch from..to, at most kFindMarksLimit of them.
inline constexpr std::size_t kFindMarksLimit = 10'000;
Result<nlohmann::ordered_json> find_ranges_json(const EditorFindState& state, std::string_view window,
                                                std::uint64_t scan_id, std::uint64_t from, std::uint64_t to,
                                                std::uint64_t request_id);
// {requestId, range: [from, to] or null}: where find next (previous when `backward`) goes.
Result<nlohmann::ordered_json> find_step_json(const EditorFindState& state, std::string_view window,
                                              std::uint64_t scan_id, std::uint64_t from, std::uint64_t to,
                                              bool backward, std::uint64_t request_id);
// {requestId, edits: [[from, to, text]...]}: replacing every match when `all`, else the match that is
// exactly the selection (none when it is not one). The groups are read again within the scan's
// time budget, registered as a request of the window so that a newer one or the cancel stops it.
Result<nlohmann::ordered_json> find_replace_json(EditorFindState& state, std::string_view window,
                                                 std::uint64_t scan_id, std::uint64_t from, std::uint64_t to,
                                                 bool all, std::string_view replacement, std::uint64_t request_id);

}  // namespace vornalith

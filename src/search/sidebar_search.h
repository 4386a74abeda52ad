// The sidebar search of one window: registered in SidebarSearchState, run over the tracked files
// and the notes folder, and answered as rows that each carry a read grant for the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/app_paths.h"
#include "base/result.h"
#include "search/search_state.h"

namespace vornalith {

class AppStorage;
class DocumentRegistry;

struct SidebarSearchRequest {
    std::string query;
    std::string filter_mode;
    std::optional<std::uint64_t> limit;
    std::uint64_t request_id = 0;
    bool case_sensitive = false;
    bool whole_word = false;
    bool use_regex = false;
};

// 80 when absent, at most 200, at least 1.
std::size_t effective_search_limit(std::optional<std::uint64_t> limit);

// The rows, best first. Rows whose file moved, changed source or cannot be granted are left out.
Result<nlohmann::ordered_json> search_sidebar_files(const AppStorage& storage, const AppPaths& paths,
                                                    DocumentRegistry& documents, SidebarSearchState& state,
                                                    std::string_view window, const SidebarSearchRequest& request);

}  // namespace vornalith

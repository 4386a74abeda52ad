// Application information, project links and memory figures for the page's chrome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornalith::commands {

// The address a project link opens, or the sentence saying why there is none. `target` is one of
// "repository", "license", "releases", "releaseNotes"; `version` matters only for "releaseNotes".
Result<std::string> about_link_address(std::string_view target, const std::optional<std::string>& version,
                             std::string_view repository_url);

// A figure of /proc/meminfo in bytes: the first line starting with `name` (colon included) decides.
std::optional<std::uint64_t> read_meminfo_field(std::string_view text, std::string_view name);

struct MemoryFigures {
    std::uint64_t available = 0;
    std::uint64_t used = 0;
};
// The figures from the text of /proc/meminfo, or the error sentence.
Result<MemoryFigures> memory_figures(std::string_view meminfo);

}  // namespace vornalith::commands

// Turning the typed text into a SearchQuery: trimmed, lower-cased unless case-sensitive, split into
// terms at Unicode white space, or kept whole as a regular expression or a file-name glob.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "search/records.h"

namespace vornalith::search {

struct QueryFlags {
    bool case_sensitive = false;
    bool whole_word = false;
    bool use_regex = false;
};

SearchQuery build_search_query(std::string_view typed, const QueryFlags& flags);

// A glob has "*" or "?", or both brackets, or both braces, anywhere.
bool looks_like_glob(std::string_view text);

// `text` without its trailing White_Space characters.
std::string_view trim_end_unicode_space(std::string_view text);

// The next white-space-separated piece from `pos`, advancing it; nothing at the end.
std::optional<std::string> next_query_term(std::string_view text, std::size_t& pos);

}  // namespace vornalith::search

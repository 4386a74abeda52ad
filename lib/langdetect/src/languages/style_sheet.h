// What the SCSS and Sass detectors share: their opening refusal and the two counts that any Sass
// dialect needs at least one of.
#pragma once

#include <string_view>
#include <vector>

#include "langdetect/line_views.h"

namespace vornalith::langdetect {

struct SassCounts {
    std::size_t variables = 0;  // v
    std::size_t at_rules = 0;   // a
};

inline bool opens_as_data_or_markup(std::string_view text) {
    return text.starts_with('<') || text.starts_with('[') || text.starts_with('{');
}

inline SassCounts sass_counts(const std::vector<std::string_view>& lines) {
    static const LinePattern variable(R"(^\s*\$[\w\-]+\s*:\s*.+;?\s*$)");
    static const LinePattern at_rule(R"(^\s*@(mixin|include|extend|use|forward)\b)");
    return {count_matching_lines(lines, variable), count_matching_lines(lines, at_rule)};
}

inline bool has_brace(const std::vector<std::string_view>& lines) {
    for (auto l : lines) {
        if (contains_either(l, '{', '}')) return true;
    }
    return false;
}

}  // namespace vornalith::langdetect

/*
 * Recognises the indented Sass syntax, where a brace outside interpolation refuses the text.
 * Variables and at-rules are counted first; a text with neither can still pass by a selector above
 * its indented declarations.
 */
#include <algorithm>

#include "langdetect/detectors.h"
#include "languages/style_sheet.h"

namespace vornalith::langdetect {

bool looks_like_sass(std::string_view text, bool) {
    static const LinePattern indented_property(R"(^\s{2,}[a-z\-]+\s*:\s*[^;{}]+\s*$)");
    static const LinePattern bare_variable(R"(^\s*\$[\w\-]+\s*:\s*[^;{}]+\s*$)");
    if (opens_as_data_or_markup(text)) return false;
    // Must outlive lines, whose views may point into strings it owns.
    const PlainStyleLines plain(text);
    const auto& lines = plain.lines();
    if (lines.size() < 2) return false;
    if (has_brace(lines)) return false;
    const auto counts = sass_counts(lines);
    if (counts.variables == 0 && counts.at_rules == 0) {
        // A selector over its declarations with no semicolon is the indented syntax, not CSS.
        return std::none_of(lines.begin(), lines.end(), [](std::string_view l) { return trim(l).ends_with(';'); }) &&
               has_indented_rule(text);
    }
    // One bare variable is not enough without an at-rule or an indented property.
    return count_matching_lines(lines, indented_property) > 0 || counts.at_rules > 0 ||
           count_matching_lines(lines, bare_variable) >= 2;
}

}  // namespace vornalith::langdetect

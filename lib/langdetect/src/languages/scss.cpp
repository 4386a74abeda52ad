/*
 * Recognises SCSS by a variable, an at-rule or a nested "&" selector, then asks for 2 points from
 * braces, semicolons and rule heads.
 */
#include "langdetect/detectors.h"
#include "languages/style_sheet.h"

namespace vornalith::langdetect {

bool looks_like_scss(std::string_view text, bool) {
    static const LinePattern rule_head(R"(([.#][\w\-]+|[a-z][\w\-]*)\s*\{\s*$)");
    // A selector nested under its parent, which plain CSS has none of (not "&&", "& ~mask" nor a call "&name").
    static const auto nested = text::Regex::must(R"((?m)^\s*&(:|\.|-|\[|\s*[>+~]\s|\s+[.#\w]))");
    if (opens_as_data_or_markup(text)) return false;
    const PlainStyleLines plain(text);
    const auto& lines = plain.lines();
    if (lines.size() < 2) return false;
    const auto counts = sass_counts(lines);
    // Without this gate plain CSS would pass, as its braces alone give 2.
    if (counts.variables == 0 && counts.at_rules == 0 && !nested.is_match(text)) return false;
    int score = 0;
    if (has_brace(lines)) score += counts.at_rules > 0 ? 4 : 2;
    std::size_t semicolons = 0;
    bool head = false;
    for (auto line : lines) {
        const auto t = trim(line);
        if (t.ends_with(';')) ++semicolons;
        if (rule_head.is_match(t)) head = true;
    }
    // This decides for text without braces: a rule head needs a brace too, so only two lines
    // ending in ";" reach 2.
    score += semicolons >= 2 ? 2 : semicolons == 1 ? 1 : 0;
    if (head) score += 1;
    return score >= 2;
}

}  // namespace vornalith::langdetect

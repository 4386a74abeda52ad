#include <algorithm>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"

namespace vornalith::langdetect {

namespace {

struct CsvPatterns {
    LinePattern yaml_key = LinePattern(R"(^[a-zA-Z_][\w.\-]*\s*:\s)");
    LinePattern statement = LinePattern(
        R"(^\s*(#|//|echo|import|from|const|let|var|def|class|function|export|@import|@forward|@use|@mixin|@include|use\s+\w+::)\b)");
    LinePattern at_rule = LinePattern(R"(^\s*@(import|forward|use|media|mixin|include|keyframes|charset)\b)");
};

double ratio(std::size_t count, std::size_t total) {
    return static_cast<double>(count) / static_cast<double>(total);
}

// The delimiters of a line (quoted fields left out) that can part fields: one inside brackets parts
// arguments or items, and one that ends the line ends a statement or an item of a list going on.
std::size_t field_delimiters(std::string_view unquoted, char delimiter) {
    if (unquoted.ends_with(delimiter)) unquoted.remove_suffix(1);
    std::size_t count = 0;
    int depth = 0;
    for (char c : unquoted) {
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
        else if (c == delimiter && depth == 0) ++count;
    }
    return count;
}

// Some delimiter parts fields in the first line and as often in at least 0.8 of the first 20 lines; a
// bar is not taken when every line is framed by bars (a Markdown table).
bool has_consistent_delimiter(const std::vector<std::string_view>& lines) {
    const std::size_t m = std::min<std::size_t>(lines.size(), 20);
    std::vector<std::string> sample;
    for (std::size_t i = 0; i < m; ++i) sample.push_back(strip_quoted(lines[i]));
    for (char delimiter : {',', '\t', ';', '|'}) {
        const auto k = field_delimiters(sample[0], delimiter);
        if (k == 0) continue;
        if (delimiter == '|') {
            const bool table = std::all_of(lines.begin(), lines.end(), [](std::string_view l) {
                return l.starts_with('|') && l.ends_with('|');
            });
            if (table) continue;
        }
        const auto same = std::count_if(sample.begin(), sample.end(), [&](const std::string& s) {
            return field_delimiters(s, delimiter) == k;
        });
        if (ratio(static_cast<std::size_t>(same), m) >= 0.8) return true;
    }
    return false;
}

}  // namespace

bool looks_like_csv(std::string_view text, bool) {
    static const CsvPatterns p;
    if (text.empty() || text.front() == '<' || text.front() == '[' || text.front() == '{') return false;
    const auto lines = content_lines(text);
    const std::size_t n = lines.size();
    if (n < 4) return false;
    // Every test must pass; the delimiter test is the cheapest for most texts, so it runs first.
    if (!has_consistent_delimiter(lines)) return false;
    if (ratio(count_matching_lines(lines, p.yaml_key), n) > 0.5) return false;
    if (ratio(count_matching_lines(lines, p.statement), n) > 0.3) return false;
    const auto braces = std::count_if(lines.begin(), lines.end(), [](std::string_view l) {
        return contains_either(l, '{', '}');
    });
    if (ratio(static_cast<std::size_t>(braces), n) > 0.2) return false;
    return count_matching_lines(lines, p.at_rule) == 0;
}

}  // namespace vornalith::langdetect

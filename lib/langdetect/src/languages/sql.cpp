/*
 * Accepts a text as SQL when its statements score at least 6 and nothing in it points to another
 * language. Statement lines carry most of the score, with clauses, column types, comments and
 * semicolons adding to it. The refusals run after the score, since SQL keywords also turn up
 * inside program code, templates and documents.
 */
#include <algorithm>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"
#include "languages/style_sheet.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct SqlPatterns {
    LinePattern program = LinePattern(
        R"((?i)^\s*(import\s|from\s+[\w.]+\s+import|export\s|def\s|class\s|func\s|fn\s|package\s|const\s|let\s|var\s|pub\s))");
    LinePattern component = LinePattern(R"re(<[A-Z]\w+|className=|"use (client|server)"|</[A-Z]\w+)re");
    LinePattern style = LinePattern(
        R"(^\s*[\w.\-\[\]#:>~+*]+\s*\{|^\s*@(media|keyframes|import|layer|mixin|include)\b|:\s*(var\(--|inherit|initial|none))");
    // Case matters here: "end" alone on a line refuses the text, while "END" or "end;" does not.
    LinePattern ruby = LinePattern(R"(<%[=\-]?\s|%>|^\s*end\s*$|\bdo\s*\|)");
    Regex rust = Regex::must(R"((?m)^\s*(fn\s+\w+|let\s+mut\s|impl\s+\w|pub\s+(fn|struct|enum|mod)|use\s+\w+::\w+|#\[derive))");
    Regex go_module = Regex::must(R"((?m)^(module\s+\w+[\w./\-]*|require\s+\(|go\s+\d+\.\d+))");
    Regex markdown = Regex::must(R"((?m)^(#{1,6}\s|\*\*|```|\|.+\|.+\||\[.+?\]\(.+?\)|^\s*[\-*+]\s+\S))");
    LinePattern definition = LinePattern(
        R"((?i)^\s*(CREATE|ALTER|DROP)\s+(TABLE|INDEX|VIEW|DATABASE|SCHEMA|PROCEDURE|FUNCTION|TRIGGER|SEQUENCE)\b)");
    LinePattern data = LinePattern(
        R"((?i)^\s*(SELECT\s+(DISTINCT\s+)?(TOP\s+\d+\s+)?(\*|\w+\s*(,|\s+FROM))|INSERT\s+INTO|UPDATE\s+\w+\s+SET|DELETE\s+FROM|MERGE\s+INTO)\b)");
    Regex clauses = Regex::must(
        R"((?i)\b(FROM\s+\w+|WHERE\s+\w+|GROUP\s+BY|ORDER\s+BY|HAVING\s+|JOIN\s+\w+|ON\s+\w+\.\w+|LIMIT\s+\d|OFFSET\s+\d)\b)");
    Regex types = Regex::must(
        R"((?i)\b(VARCHAR|INTEGER|BIGINT|DECIMAL|BOOLEAN|TIMESTAMP|PRIMARY\s+KEY|FOREIGN\s+KEY|NOT\s+NULL|DEFAULT\s+\S|UNIQUE\b|REFERENCES\s+\w+)\b)");
};

bool any_matches(const std::vector<std::string_view>& lines, const LinePattern& re) {
    return std::any_of(lines.begin(), lines.end(), [&](std::string_view l) { return re.is_match(l); });
}

}  // namespace

bool looks_like_sql(std::string_view text, bool) {
    static const SqlPatterns p;
    if (opens_as_data_or_markup(text)) return false;
    const auto lines = content_lines(text);
    if (lines.size() < 2) return false;
    std::vector<std::string_view> statements;
    for (auto l : lines) {
        // Comment lines are kept out of the line counts and the share taken below, though the
        // searches over the whole text still see them.
        if (!l.starts_with("--") && !l.starts_with("/*")) statements.push_back(l);
    }
    if (statements.empty()) return false;
    // Two data lines reach 6 alone. A single CREATE TABLE gives 5 and needs one more sign, such as
    // a column type for 3.
    int score = 5 * static_cast<int>(count_matching_lines(statements, p.definition)) +
                3 * static_cast<int>(count_matching_lines(statements, p.data));
    const bool comments = std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return l.starts_with("--"); });
    const bool terminated =
        std::count_if(statements.begin(), statements.end(), [](std::string_view l) { return l.ends_with(';'); }) >= 2;
    // The two searches over the whole text are skipped when even their points could not reach 6.
    if (score + 2 + 3 + (comments ? 2 : 0) + (terminated ? 1 : 0) < 6) return false;
    if (p.clauses.is_match(text)) score += 2;
    if (p.types.is_match(text)) score += 3;
    // Comments support a score but do not start one: clauses alone give 2, and then the dashes add
    // nothing.
    if (score >= 3 && comments) score += 2;
    if (terminated) score += 1;
    // The text is SQL only when the score reaches 6 and no refusal applies; the score is the cheaper part.
    if (score < 6) return false;
    const double m = static_cast<double>(statements.size());
    // One program line in 20 statements is 0.05 and is tolerated; one in 19 refuses the text.
    if (static_cast<double>(count_matching_lines(statements, p.program)) / m > 0.05) return false;
    // From here on a single hit refuses the text, whatever its score or length.
    if (any_matches(statements, p.component)) return false;
    if (any_matches(statements, p.style)) return false;
    if (any_matches(statements, p.ruby)) return false;
    if (p.rust.is_match(text)) return false;
    if (p.go_module.is_match(text)) return false;
    // A "--" comment is not taken for a list item, because the pattern wants a blank right after
    // one dash.
    if (p.markdown.is_match(text)) return false;
    // An arrow stands for a function or a key and value pair of another language, so one in a
    // statement line is enough to refuse.
    if (std::any_of(statements.begin(), statements.end(),
                    [](std::string_view l) { return l.find("=>") != std::string_view::npos; })) {
        return false;
    }
    return true;
}

}  // namespace vornalith::langdetect

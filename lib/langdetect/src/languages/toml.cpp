/*
 * Decides whether a text is TOML by vetoes first and points after. The lines left by
 * uncommented_lines() must hold enough `key = value` lines and few or none of the shapes of Sass,
 * JSX, Ruby, Python or general program code; the first veto that fires ends the test. What remains
 * earns points for a section header and for values typical of TOML, and the sum must reach a limit
 * that depends on the header. The patterns are built once, on the first call, and shared by later
 * calls.
 */
#include <algorithm>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"

namespace vornalith::langdetect {

namespace {

struct TomlPatterns {
    LinePattern sass_variable = LinePattern(R"(^\s*\$[\w\-]+\s*:)");
    LinePattern statement = LinePattern(R"((?x)
        ^\s*(
            import\s
          | from\s+[\w.]+\s+import
          | export\s
          | const\s
          | let\s
          | var\s
          | func\s
          | fn\s
          | def\s
          | class\s
          | package\s
          | pub\s+(fn|struct|enum|mod|trait|impl|use)\s
          | use\s+\w+(::\w+)+
          | return\s
          | if\s+\w
          | for\s
          | while\s
          | async\s
          | await\s
        ))");
    // The literal needs its `re` delimiter, since `(client|server)"` holds the `)"` that would end
    // a plain raw string.
    LinePattern component_markup = LinePattern(R"re((?x)
          ^\s*"use\s+(client|server)"
        | <[A-Z]\w+
        | />\s*$
        | </[A-Z]\w+
        | className=
        | \w+=\{
        )re");
    LinePattern arrow = LinePattern(R"(=>\s*[\{(\n]|=>\s*$|[:'"]\w*['"]?\s*=>)");  // also a hash key's
    // Under (?x) an unescaped # starts a comment, so the interpolation branch writes it as \#.
    LinePattern ruby = LinePattern(R"((?x)
          ^\s*end\s*$
        | \bdo\s*\|
        | \#\{[^}]+\}
        )");
    LinePattern python = LinePattern(R"((?x)
        ^\s*(
            assert\s
          | @\w+[\.(]
          | raise\s
          | except\s
          | if\s+__name__\s*==
          | print\s*\(
          | pytest\.
          | def\s+\w+
          | class\s+\w+
          | return\s
        ))");
    LinePattern header = LinePattern(R"(^\s*\[\[?[\w.\-]+\]\]?\s*$)");
    LinePattern key_value = LinePattern(R"(^\s*[\w.\-]+\s*=\s*(.+)$)");
    LinePattern date = LinePattern(R"(^\d{4}-\d{2}-\d{2})");
    LinePattern colon_key = LinePattern(R"(^\s*[\w.\-]+\s*:\s)");
    LinePattern bare_name = LinePattern(R"(^[a-zA-Z_]\w*$)");
};

double ratio(std::size_t count, std::size_t total) {
    return static_cast<double>(count) / static_cast<double>(total);
}

template <class Pred>
std::size_t count_lines(const std::vector<std::string_view>& lines, Pred pred) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), pred));
}

}  // namespace

bool looks_like_toml(std::string_view text, bool) {
    static const TomlPatterns p;
    if (text.starts_with('<') || text.starts_with('{') || text.starts_with("[\"")) return false;
    const auto lines = uncommented_lines(text);
    const std::size_t n = lines.size();
    if (n < 2) return false;
    // Key-value lines decide the end of the test; without enough of them no earlier test matters.
    const std::size_t key_values = count_matching_lines(lines, p.key_value);
    // Texts of 2 to 4 lines need one key-value line, longer ones a quarter: of 8 lines, 2 pass
    // (0.25) and 1 fails.
    if (key_values == 0 || (n > 4 && ratio(key_values, n) < 0.25)) return false;
    if (count_matching_lines(lines, p.sass_variable) > 0) return false;
    // One statement in 10 lines is still let through, as 0.1 is not above 0.1; in 9 lines one
    // rejects.
    if (ratio(count_matching_lines(lines, p.statement), n) > 0.1) return false;
    if (count_matching_lines(lines, p.component_markup) > 0) return false;
    if (count_matching_lines(lines, p.arrow) > 0) return false;
    if (ratio(count_lines(lines, [](std::string_view l) { return l.ends_with(';'); }), n) > 0.2) return false;
    // The space before `//` keeps out a URL in a value, where a colon stands before the slashes.
    const auto comments = count_lines(lines, [](std::string_view l) {
        return l.starts_with("//") || l.find(" //") != std::string_view::npos;
    });
    if (ratio(comments, n) > 0.15) return false;
    if (count_matching_lines(lines, p.ruby) > 1) return false;
    if (count_matching_lines(lines, p.python) > 1) return false;
    const auto closers = count_lines(lines, [](std::string_view l) { return l.ends_with(')') || l.ends_with("},"); });
    if (ratio(closers, n) > 0.15) return false;

    const bool has_header = count_matching_lines(lines, p.header) > 0;
    int score = has_header ? 2 : 0;
    for (auto line : lines) {
        auto caps = p.key_value.regex().captures(line);
        if (!caps) continue;
        const std::string_view v = trim(caps->str(1));
        if (v.empty()) continue;
        // A bare name is no TOML value: the line assigns a variable of code.
        if (p.bare_name.is_match(v) && v != "true" && v != "false" && v != "inf" && v != "nan") return false;
        if (v.size() >= 3 && (v.starts_with("\"\"\"") || v.starts_with("'''"))) score += 1;
        if (v.starts_with('{') || v.starts_with('[')) score += 1;
        if (v == "true" || v == "false") score += 1;
        if (p.date.is_match(v)) score += 2;
    }
    const std::size_t colon_keys = count_matching_lines(lines, p.colon_key);
    if (key_values < colon_keys) return false;
    if (key_values >= 2) score += 1;
    // A header (2) and two key-value lines (1) reach 3. With no header, 4 takes telling values as
    // well, such as a date (2) and a true (1) on two lines (1).
    return score >= (has_header ? 3 : 4);
}

}  // namespace vornalith::langdetect

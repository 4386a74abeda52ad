/*
 * Decides whether text is YAML by the share of its non-blank, uncommented lines that look like
 * keys or list items. Cheap rejections come first, then each line is classed as code, YAML or
 * possible prose, and further tests rule out shell, style sheets and comma-separated data. What
 * survives is compared with a ratio that drops when the text carries an unmistakable YAML sign.
 */
#include <algorithm>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"
#include "languages/style_sheet.h"

namespace vornalith::langdetect {

namespace {

struct YamlPatterns {
    LinePattern sass_variable = LinePattern(R"(^\s*\$[\w\-]+\s*:)");
    LinePattern contraction = LinePattern(R"(\b\w+'(m|s|re|ll|t|ve|d)\b)");
    LinePattern code[5] = {
        LinePattern(R"(^\s*(def|class|if|for|while|return|import|from|try|except|with|async|yield)\s)"),
        LinePattern(R"(^\s*(function|const|let|var|if|for|while|return|import|export|switch|case)\s)"),
        LinePattern(R"(^\s*(#include|int\s+main|typedef|struct)\s)"),
        LinePattern(R"(^\s*(public|private|protected)\s+(class|static|void|int|String))"),
        LinePattern(R"(^\s*(func|package|type|defer|go)\s)"),
    };
    LinePattern key = LinePattern(R"(^\s*[a-zA-Z_][\w./\-]*\s*:(\s|$))");
    LinePattern list_item = LinePattern(R"(^\s*\-\s+\S)");
    LinePattern parenthesised = LinePattern(R"(\([^)]{4,}\))");
    LinePattern colon_sentence = LinePattern(R"(^[A-Z][a-z]+(\s+\w+)+\s*:\s*$)");
    LinePattern trailing_comma = LinePattern(R"(,\s*(//.*)?$)");
    LinePattern shell = LinePattern(R"((?m)^\s*(echo\s|fi$|done$|esac$|export\s+\w+=))");
    // A rule's opening or closing brace line; YAML's flow mappings open after a key.
    LinePattern css_rule = LinePattern(R"(^\s*[.#][\w\-]+\s*\{|^\s*(body|html|div|main)\s*\{|^\s*\*\s*\{|^[^:]*\{$|^\})");
    LinePattern css_declaration = LinePattern(R"(^\s*[\w\-]+\s*:\s*[^;]+;\s*$)");
    LinePattern block_scalar = LinePattern(R"(:\s*[|>][-+]?\s*$)");
    LinePattern tag = LinePattern(R"(!!\w+)");
};

}  // namespace

bool looks_like_yaml(std::string_view text, bool) {
    static const YamlPatterns p;
    const auto all = split_lines(text);
    // Looks at the unfiltered lines, so `---` counts as a marker just when it is the first line of
    // the text.
    const bool marker = !all.empty() && trim(all.front()) == "---";
    const auto lines = uncommented_lines(text);
    const std::size_t n = lines.size();
    if (count_matching_lines(lines, p.sass_variable) > 0) return false;
    // Also keeps the divisions by the line count below from dividing by zero.
    if (n == 0) return false;
    // The answer needs more than 0.3 of the lines to be YAML lines, and only key and list-item lines
    // can be: when too few lines are either, no later test can make it yes.
    const auto possible = std::count_if(lines.begin(), lines.end(), [&](std::string_view l) {
        return p.key.is_match(l) || p.list_item.is_match(l);
    });
    if (static_cast<double>(possible) / static_cast<double>(n) <= 0.3) return false;
    if (count_matching_lines(lines, p.contraction) >= 3) return false;

    std::size_t code = 0, yaml = 0;
    int prose = 0;
    for (auto line : lines) {
        // Code is tested before YAML, so a line fitting both, such as `if : x`, counts as code.
        bool is_code = false;
        for (const auto& re : p.code) {
            if (re.is_match(line)) {
                is_code = true;
                break;
            }
        }
        if (is_code) {
            ++code;
        } else if (p.key.is_match(line) || p.list_item.is_match(line)) {
            ++yaml;
        } else {
            // Prose points come from lines that are neither code nor YAML, and one line can reach
            // the limit of 3: `Isn't this (really) odd?` earns 1 for the question mark, 1 for the
            // parentheses and 2 for the contraction.
            if (line.find('?') != std::string_view::npos) prose += 1;
            if (p.parenthesised.is_match(line)) prose += 1;
            if (p.contraction.is_match(line)) prose += 2;
            if (p.colon_sentence.is_match(line)) prose += 2;
        }
    }
    if (code > yaml || prose >= 3) return false;
    const double nd = static_cast<double>(n);
    if (static_cast<double>(count_matching_lines(lines, p.trailing_comma)) / nd > 0.3) return false;
    const std::size_t shell = count_matching_lines(lines, p.shell);
    if (shell > yaml && shell > 1) return false;
    if (count_matching_lines(lines, p.css_rule) > 0 && count_matching_lines(lines, p.css_declaration) > 0) return false;
    // Declarations cut from a rule's body (`property: value;`) without their braces.
    if (count_matching_lines(lines, p.css_declaration) * 2 > yaml) return false;
    const bool block_scalar = count_matching_lines(lines, p.block_scalar) > 0;
    // A block scalar can hold arbitrary text, including an embedded style sheet, so its presence
    // lifts this test.
    if (!block_scalar && has_indented_rule(text)) return false;
    const bool strong = marker || block_scalar || count_matching_lines(lines, p.tag) > 0;
    const double r = static_cast<double>(yaml) / nd;
    // With 4 YAML lines out of 10, the text passes if it has a marker, block scalar or tag and
    // fails otherwise.
    return strong ? r > 0.3 : r > 0.5;
}

}  // namespace vornalith::langdetect

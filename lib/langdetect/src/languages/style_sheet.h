// What the SCSS and Sass detectors share: their opening refusal, the two counts that any Sass
// dialect needs at least one of, and the rule block of the indented syntax (which YAML also reads).
#pragma once

#include <string>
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

// A selector line directly above a more indented `property: value` line: a rule of the indented
// syntax. A selector is neither a key, a list item, a comment nor a statement, and YAML nests a
// mapping only under a key, so no YAML text has one.
inline bool has_indented_rule(std::string_view text) {
    static const LinePattern property(R"(^\s+[a-z][a-z\-]*\s*:\s+\S)");
    const auto is_selector = [](std::string_view t) {
        if (t.empty() || t.ends_with(':') || t.ends_with(',') || t.starts_with("- ") || t.starts_with("//")) return false;
        if (t.find(": ") != std::string_view::npos) return false;
        for (char c : t) {
            if (c == ';' || c == '{' || c == '}' || c == '=') return false;
        }
        return true;
    };
    const auto indent = [](std::string_view l) { return l.size() - trim_start(l).size(); };
    std::string_view above;
    for (auto line : split_lines(text)) {
        const auto t = trim(line);
        if (t.empty() || t == "#" || t.starts_with("# ") || t.starts_with("//")) continue;
        if (!above.empty() && indent(line) > indent(above) && property.is_match(line) && is_selector(trim(above))) {
            return true;
        }
        above = line;
    }
    return false;
}

// The style lines with each complete "#{...}" interpolation replaced by "_": both syntaxes have
// interpolation, so its braces are no rule braces, and its expression reads as one value.
class PlainStyleLines {
public:
    explicit PlainStyleLines(std::string_view text) : lines_(style_lines(text)) {
        storage_.reserve(lines_.size());
        for (auto& line : lines_) {
            if (line.find("#{") == std::string_view::npos) continue;
            std::string plain;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto close = line.substr(i, 2) == "#{" ? line.find('}', i + 2) : std::string_view::npos;
                if (close == std::string_view::npos) {
                    plain.push_back(line[i]);
                } else {
                    plain.push_back('_');
                    i = close;
                }
            }
            line = storage_.emplace_back(std::move(plain));
        }
    }
    const std::vector<std::string_view>& lines() const { return lines_; }

private:
    std::vector<std::string_view> lines_;
    std::vector<std::string> storage_;  // reserved up front, so the views into it stay valid
};

}  // namespace vornalith::langdetect

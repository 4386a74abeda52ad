/*
 * Parses ignore-file text into an ordered list of compiled rules and judges relative paths against
 * them. Each usable line loses its markers for negation and folders, which become flags, and the
 * remaining pattern is translated into a regular expression. Matching depends on the order of the
 * rules in the file, so that order must be kept.
 */
#include "ignore.h"

namespace vornalith::search {

namespace {

// Translates one pattern into an anchored regular expression over the relative path.
std::string to_regex(std::string_view p) {
    const bool anchored = p.find('/') != std::string_view::npos;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    std::string re = anchored ? "^" : "^(?:.*/)?";
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '*' && i + 1 < p.size() && p[i + 1] == '*') {
            const bool at_start = i == 0 || p[i - 1] == '/';
            const bool slash_after = i + 2 < p.size() && p[i + 2] == '/';
            const bool at_end = i + 2 == p.size();
            if (at_start && slash_after) { re += "(?:.*/)?"; i += 2; continue; }
            if (at_start && at_end) { re += ".*"; i += 1; continue; }
            re += "[^/]*";
            ++i;
        } else if (c == '*') {
            re += "[^/]*";
        } else if (c == '?') {
            re += "[^/]";
        } else if (c == '[') {
            // The search starts two places on, so a ']' directly after the '[' does not close the
            // class. Without a closing bracket the '[' is taken literally.
            const auto close = p.find(']', i + 2);
            if (close == std::string_view::npos) { re += "\\["; continue; }
            std::string cls(p.substr(i + 1, close - i - 1));
            if (!cls.empty() && cls.front() == '!') cls.front() = '^';
            re += '[';
            for (char k : cls) {
                if (k == '[') re += '\\';
                re += k;
            }
            re += ']';
            i = close;
        } else if (c == '\\' && i + 1 < p.size()) {
            re += '\\';
            re += p[++i];
        } else if (std::string_view("$()+.^{|}\\").find(c) != std::string_view::npos) {
            re += '\\';
            re += c;
        } else {
            re += c;
        }
    }
    re += '$';
    return re;
}

}  // namespace

IgnoreRules IgnoreRules::parse(std::string_view content) {
    IgnoreRules out;
    std::size_t pos = 0;
    while (pos <= content.size()) {
        auto nl = content.find('\n', pos);
        std::string_view line = content.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? content.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Trailing spaces are dropped unless a backslash precedes the last one, which keeps an
        // escaped space in the name.
        while (!line.empty() && line.back() == ' ' && !(line.size() >= 2 && line[line.size() - 2] == '\\')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') continue;
        bool negated = false;
        bool dir_only = false;
        if (line.front() == '!') { negated = true; line.remove_prefix(1); }
        else if (line.starts_with("\\!") || line.starts_with("\\#")) line.remove_prefix(1);
        // The slash goes before translation, so build/ is not anchored by it and still matches
        // folders at every depth.
        if (!line.empty() && line.back() == '/') { dir_only = true; line.remove_suffix(1); }
        if (line.empty()) continue;
        auto re = text::Regex::compile(to_regex(line));
        if (!re) continue;  // a pattern git would not understand either ignores nothing
        out.rules_.push_back(Rule{std::move(*re), negated, dir_only});
    }
    return out;
}

IgnoreVerdict IgnoreRules::match(std::string_view relative, bool is_dir) const {
    // Goes backwards because the last matching rule decides: after *.log and then !keep.log,
    // keep.log gives Include and other.log gives Ignore.
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        // "build/" ignores the folder (the walk then never enters it) but not a file named "build".
        if (it->dir_only && !is_dir) continue;
        if (it->regex.is_match(relative)) return it->negated ? IgnoreVerdict::Include : IgnoreVerdict::Ignore;
    }
    return IgnoreVerdict::None;
}

}  // namespace vornalith::search

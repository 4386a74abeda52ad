/*
 * Regularises the layout of a TOML text in one pass over its lines, after a full parse has shown
 * that its brackets and quotes balance. A ScanState carried from line to line tells whether a line
 * starts in a multi-line string, inside brackets or at top level, and that decides whether it is
 * copied, indented or respaced. Finished lines gather in a vector rather than a string, because a
 * table header may still insert a blank line above comments already stored. The line ending is
 * added when they are joined.
 */
#include "actions/toml_layout.h"

#include <toml++/toml.h>

#include <sstream>
#include <vector>

namespace vornalith::transform::actions {

namespace {

std::optional<std::string> toml_error(std::string_view text) {
    try {
        (void)toml::parse(text);
        return std::nullopt;
    } catch (const toml::parse_error& error) {
        std::ostringstream out;
        out << error.description() << " at line " << error.source().begin.line << ", column "
            << error.source().begin.column;
        return out.str();
    }
}

// Strips spaces and tabs at both ends; the result is a view into `s`, so it lives no longer than
// the text behind it.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Where the scan of the value text stands at a line's end.
struct ScanState {
    enum class String { none, basic, literal } multiline = String::none;
    int depth = 0;  // open brackets and braces of values
};

// Follows strings, comments and brackets through `line` from `state`.
void scan(std::string_view line, ScanState& state) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (state.multiline != ScanState::String::none) {
            const bool basic = state.multiline == ScanState::String::basic;
            const std::string_view close = basic ? "\"\"\"" : "'''";
            // Basic strings have escapes and literal ones don't. At a backslash that ends the
            // line, `i` passes the end and the loop stops.
            if (basic && line[i] == '\\') {
                i += 2;
                continue;
            }
            if (line.substr(i, 3) == close) {
                i += 3;
                while (i < line.size() && line[i] == close[0]) ++i;  // up to two quotes of content
                state.multiline = ScanState::String::none;
                continue;
            }
            ++i;
            continue;
        }
        const char c = line[i];
        if (c == '#') return;
        if (c == '"' || c == '\'') {
            // An empty string `""` doesn't match here, so the loop below ends at once on its
            // second quote.
            if (line.substr(i, 3) == std::string(3, c)) {
                state.multiline = c == '"' ? ScanState::String::basic : ScanState::String::literal;
                i += 3;
                continue;
            }
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (c == '"' && line[i] == '\\') ++i;
            }
            ++i;
            continue;
        }
        if (c == '[' || c == '{') ++state.depth;
        // The guard keeps the depth from going below zero.
        if ((c == ']' || c == '}') && state.depth > 0) --state.depth;
        ++i;
    }
}

// "key = value" with one space around the first "=" outside quoted key parts.
std::string key_value(std::string_view line) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            // A backslash escapes the next character in a double-quoted key part, so `"a\"=b"=1`
            // splits at the second "=".
            if (quote == '"' && c == '\\') ++i;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            return std::string(trim(line.substr(0, i))) + " = " + std::string(trim(line.substr(i + 1)));
        }
    }
    return std::string(line);
}

}  // namespace

Result<std::string> layout_toml(std::string_view text, const ResolvedIndent& indent) {
    if (auto error = toml_error(text)) return Failure{*error};
    const std::size_t first_break = text.find('\n');
    const std::string_view ending =
        first_break != std::string_view::npos && first_break > 0 && text[first_break - 1] == '\r' ? "\r\n" : "\n";
    const std::string unit = indent.use_tabs ? std::string("\t") : std::string(indent.width, ' ');

    std::vector<std::string> lines;
    ScanState state;
    auto last_is = [&](auto predicate) { return !lines.empty() && predicate(lines.back()); };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        // The carriage return goes because `ending` is put back on each line at the end; left in,
        // it would be doubled.
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        start = end + 1;

        if (state.multiline != ScanState::String::none) {  // string content is the user's
            lines.emplace_back(raw);
            scan(raw, state);
            continue;
        }
        const std::string_view line = trim(raw);
        if (line.empty()) {
            // A blank line is kept unless it would open the text or follow another blank one.
            if (!lines.empty() && !last_is([](const std::string& l) { return l.empty(); })) lines.emplace_back();
            continue;
        }
        const int depth_before = state.depth;
        // Scanning a copy lets the header branch below throw the bracket count away.
        ScanState after = state;
        scan(line, after);
        if (depth_before > 0) {
            // Closers that lead a line belong to the outer level: at depth 2, `], [` has one and
            // gets one unit of indentation.
            int closers = 0;
            while (closers < static_cast<int>(line.size()) && (line[closers] == ']' || line[closers] == '}')) ++closers;
            std::string indented;
            for (int level = std::max(0, depth_before - closers); level > 0; --level) indented += unit;
            lines.push_back(indented + std::string(line));
        } else if (line[0] == '[') {
            // A header starts a section: one blank line before it, above the comments that lead it.
            std::size_t at = lines.size();
            while (at > 0 && lines[at - 1].starts_with('#')) --at;
            // With `a = 1`, `# note` stored and a header next, `at` stops at 1 and the blank line
            // goes between the two.
            if (at > 0 && !lines[at - 1].empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "");
            lines.emplace_back(line);
            after = state;  // a header's brackets open no value
        } else if (line[0] == '#') {
            // Kept away from key_value, which would respace an "=" inside the comment.
            lines.emplace_back(line);
        } else {
            lines.push_back(key_value(line));
        }
        // A value that leaves a multi-line string open keeps the spaces before its line break.
        if (after.multiline != ScanState::String::none && depth_before == 0 && line[0] != '[') {
            lines.back() += std::string(raw.substr(raw.find_last_not_of(" \t") + 1));
        }
        state = after;
        if (end == text.size()) break;
    }
    while (!lines.empty() && lines.back().empty() && state.multiline == ScanState::String::none) lines.pop_back();

    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += ending;
    }
    return out;
}

}  // namespace vornalith::transform::actions

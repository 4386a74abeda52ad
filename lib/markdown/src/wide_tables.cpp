#include "wide_tables.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vornalith::markdown {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A row of kMaxTableColumns cells between outer pipes holds one pipe more.
bool is_wide(std::string_view line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '|')) > kMaxTableColumns + 1;
}

bool has_wide_line(std::string_view text) {
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == npos) end = text.size();
        // A lone CR ends a line too; counting across it only errs towards the careful path.
        if (is_wide(text.substr(begin, end - begin))) return true;
        begin = end + 1;
    }
    return false;
}

struct Line {
    std::size_t begin;
    std::size_t end;  // before the line break
};

// Lines as cmark counts them: LF, CR LF and a lone CR each end one.
std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back({begin, i});
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < text.size()) lines.push_back({begin, text.size()});
    return lines;
}

// Lines of code and HTML blocks (by 1-based line number), found by a parse without the table
// extension: their text is shown as written, so nothing may be added to it.
std::vector<bool> literal_lines(std::string_view text, std::size_t count) {
    std::vector<bool> literal(count + 2, false);
    std::unique_ptr<cmark_node, void (*)(cmark_node*)> document(
        cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT), cmark_node_free);
    std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> iter(cmark_iter_new(document.get()), cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        const cmark_node_type type = cmark_node_get_type(node);
        if (event != CMARK_EVENT_ENTER || (type != CMARK_NODE_CODE_BLOCK && type != CMARK_NODE_HTML_BLOCK)) continue;
        const auto first = static_cast<std::size_t>(std::max(cmark_node_get_start_line(node), 1));
        const auto last = std::min(static_cast<std::size_t>(std::max(cmark_node_get_end_line(node), 0)), count);
        for (std::size_t line = first; line <= last; ++line) literal[line] = true;
    }
    return literal;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == npos; }

// Where a table's delimiter row would begin on the line, past block quote marks, indentation and a
// list marker; npos when the rest is not made of `|`, `:`, `-`, spaces and tabs with a dash and a `|`
// or `:` (dashes alone underline a heading or make a thematic break, and never open a table).
std::size_t delimiter_row_start(std::string_view line) {
    std::size_t i = 0;
    const auto skip_prefix = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '>')) ++i;
    };
    skip_prefix();
    std::size_t marker = i;
    while (marker < line.size() && line[marker] >= '0' && line[marker] <= '9') ++marker;
    if (marker > i && marker < line.size() && (line[marker] == '.' || line[marker] == ')')) {
        ++marker;
    } else if (marker == i && marker < line.size() && (line[marker] == '-' || line[marker] == '+' || line[marker] == '*')) {
        ++marker;
    } else {
        marker = i;
    }
    if (marker > i && marker < line.size() && (line[marker] == ' ' || line[marker] == '\t')) {
        i = marker;
        skip_prefix();
    }
    bool dash = false;
    bool bar_or_colon = false;
    for (std::size_t k = i; k < line.size(); ++k) {
        const char c = line[k];
        if (c == '-') {
            dash = true;
        } else if (c == '|' || c == ':') {
            bar_or_colon = true;
        } else if (c != ' ' && c != '\t') {
            return npos;
        }
    }
    return dash && bar_or_colon ? i : npos;
}

}  // namespace

std::optional<std::string> escape_wide_table_delimiters(std::string_view text) {
    if (!has_wide_line(text)) return std::nullopt;
    const std::vector<Line> lines = split_lines(text);
    const std::vector<bool> literal = literal_lines(text, lines.size());

    std::vector<std::size_t> escapes;  // offsets that get a backslash
    std::vector<std::size_t> stretch;  // delimiter rows of the stretch so far
    bool wide = false;
    const auto end_stretch = [&] {
        if (wide) escapes.insert(escapes.end(), stretch.begin(), stretch.end());
        stretch.clear();
        wide = false;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = text.substr(lines[n].begin, lines[n].end - lines[n].begin);
        if (is_blank(line)) {
            end_stretch();
            continue;
        }
        // A wide line in a code block still counts: an open table reads it before the block starts.
        if (is_wide(line)) wide = true;
        if (literal[n + 1]) continue;
        const std::size_t start = delimiter_row_start(line);
        if (start != npos) stretch.push_back(lines[n].begin + start);
    }
    end_stretch();

    std::string escaped;
    escaped.reserve(text.size() + escapes.size());
    std::size_t from = 0;
    for (const std::size_t at : escapes) {
        escaped.append(text, from, at - from);
        escaped.push_back('\\');
        from = at;
    }
    escaped.append(text, from, npos);
    return escaped;
}

}  // namespace vornalith::markdown

#include "table_cost.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "markdown/render.h"

namespace vornalith::markdown {

namespace {

constexpr std::size_t npos = std::string_view::npos;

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

// The most cells the table extension can read from a line: one more than its pipes, less a pipe
// that opens or closes the row. Escaped pipes and pipes in code count too; they only overestimate.
std::uint32_t cells_at_most(std::string_view line) {
    const auto pipes = static_cast<std::uint32_t>(std::count(line.begin(), line.end(), '|'));
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t");
    std::uint32_t edges = 0;
    if (first != npos && line[first] == '|') ++edges;
    if (last != npos && last != first && line[last] == '|') ++edges;
    return std::max<std::uint32_t>(1, pipes + 1 - edges);
}

// The table work of one stretch, were its delimiter rows left alone. A table's head is the line
// before its delimiter row and has as many cells; every later line of the stretch may be read as a
// row of it (twice: once to see whether the table goes on, once to make the row; the budget absorbs
// that constant factor), and is padded to at most the widest delimiter row. Lines of code blocks count as rows too, which errs on the safe side.
class StretchCost {
public:
    void add(std::uint32_t cells, bool delimiter_row) {
        if (delimiter_row) {
            if (!opened_) {
                opened_ = true;
                rows_.push_back(previous_);
            }
            columns_ = std::max(columns_, cells);
        }
        if (opened_) rows_.push_back(cells);
        previous_ = cells;
    }
    bool has_table() const { return opened_; }
    std::uint64_t work() const {
        std::uint64_t work = 0;
        for (const std::uint64_t cells : rows_) {
            work += cells * cells;
            if (cells < columns_) work += (columns_ - cells) * kTablePaddingCellWork;
            if (work > kTableWorkBudget) break;  // nothing but the comparison with the budget needs more
        }
        return work;
    }
    void clear() { *this = StretchCost(); }

private:
    bool opened_ = false;
    std::uint32_t previous_ = 0;  // no head above the first line of a stretch
    std::uint32_t columns_ = 0;
    std::vector<std::uint32_t> rows_;  // cells of the lines from the first head on
};

// Walks the stretches of the note, telling `done` the cost of each and the starts of its delimiter
// rows. Without `literal`, every line shaped like a delimiter row counts as one.
template <typename Done>
void walk_stretches(std::string_view text, const std::vector<Line>& lines, const std::vector<bool>* literal,
                    Done&& done) {
    StretchCost cost;
    std::vector<std::size_t> delimiters;
    const auto end_stretch = [&] {
        if (cost.has_table()) done(cost.work(), delimiters);
        cost.clear();
        delimiters.clear();
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = text.substr(lines[n].begin, lines[n].end - lines[n].begin);
        if (is_blank(line)) {
            end_stretch();
            continue;
        }
        const std::size_t start = literal && (*literal)[n + 1] ? npos : delimiter_row_start(line);
        if (start != npos) delimiters.push_back(lines[n].begin + start);
        cost.add(cells_at_most(line), start != npos);
    }
    end_stretch();
}

}  // namespace

std::optional<std::string> escape_costly_table_delimiters(std::string_view text) {
    // Every delimiter row holds a pipe; most notes have none, and this runs on every preview render.
    if (text.find('|') == npos) return std::nullopt;
    const std::vector<Line> lines = split_lines(text);
    std::uint64_t total = 0;
    walk_stretches(text, lines, nullptr, [&](std::uint64_t work, const std::vector<std::size_t>&) {
        total = std::min(total + work, kTableWorkBudget + 1);
    });
    if (total <= kTableWorkBudget) return std::nullopt;

    // Over budget: tables are admitted in document order while the budget lasts.
    const std::vector<bool> literal = literal_lines(text, lines.size());
    std::vector<std::size_t> escapes;  // offsets that get a backslash
    std::uint64_t spent = 0;
    walk_stretches(text, lines, &literal, [&](std::uint64_t work, const std::vector<std::size_t>& delimiters) {
        if (work <= kTableWorkBudget - spent) {
            spent += work;
        } else {
            escapes.insert(escapes.end(), delimiters.begin(), delimiters.end());
        }
    });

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

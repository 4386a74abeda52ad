#include "actions/json_layout.h"

#include <vector>

#include "actions/code_formatter.h"
#include "actions/json_model.h"

namespace vornalith::transform::actions {
namespace {

constexpr std::size_t kLineWidth = 120;
constexpr std::size_t kCheckSpacing = 4096;  // output bytes between two looks at the cancel flag
constexpr std::string_view kNestingError = "Maximum nesting depth exceeded";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct Survey {
    bool trailing_comma = false;  // a comma followed, past white space and comments, by a closing bracket
    std::string_view eol = "\n";  // the first line break outside strings, CR LF or LF
};

// Line breaks inside strings (the lenient reading lets them pass) do not count, so that a formatted
// text keeps its line ending when it is formatted again.
Survey survey(std::string_view text) {
    enum class State { code, string, line_comment, block_comment } state = State::code;
    Survey found;
    bool after_comma = false, eol_found = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n' && state != State::string && !eol_found) {
            eol_found = true;
            found.eol = i > 0 && text[i - 1] == '\r' ? "\r\n" : "\n";
        }
        switch (state) {
        case State::string:
            if (c == '\\') ++i;
            else if (c == '"') state = State::code;
            continue;
        case State::line_comment:
            if (c == '\n') state = State::code;
            continue;
        case State::block_comment:
            if (c == '*' && next == '/') state = State::code, ++i;
            continue;
        case State::code:
            break;
        }
        if (c == '/' && next == '/') state = State::line_comment, ++i;
        else if (c == '/' && next == '*') state = State::block_comment, ++i;
        else if (is_blank(c)) continue;
        else if ((c == '}' || c == ']') && after_comma) found.trailing_comma = true;
        else {
            after_comma = c == ',';
            if (c == '"') state = State::string;
        }
    }
    return found;
}

// Writes a text the lenient reading has accepted, so the scanning below meets only well-formed
// tokens and at most kMaxJsonNesting open containers.
class Layout {
public:
    Layout(std::string_view text, const ResolvedIndent& indent, const CancelCheck& cancelled)
        : s_(text), n_(text.size()), indent_(indent), cancelled_(cancelled) {}

    Result<std::string> run();

private:
    enum class Stop { none, cancelled, too_large };
    struct Gap {
        std::size_t newlines = 0;  // line breaks after the gap's last comment (or its start)
        bool wrote_comment = false;
        bool joins_next = false;  // a block comment on a line of its own that the next token follows
    };

    std::size_t comment_end(std::size_t q) const {
        if (s_[q + 1] == '/') {
            const std::size_t lf = s_.find('\n', q + 2);
            return lf == std::string_view::npos ? n_ : lf;
        }
        return s_.find("*/", q + 2) + 2;
    }
    std::size_t next_token(std::size_t q) const {
        while (q < n_) {
            if (is_blank(s_[q])) ++q;
            else if (s_[q] == '/') q = comment_end(q);
            else break;
        }
        return q;
    }
    std::size_t skip_blanks(std::size_t q) const {
        while (q < n_ && is_blank(s_[q])) ++q;
        return q;
    }
    std::size_t scalar_end(std::size_t q) const;
    std::size_t indent_columns(std::size_t depth) const { return depth * indent_.width; }
    std::size_t current_column() const;
    bool at_line_start() const { return out_.size() == line_content_; }

    void newline(std::size_t depth);
    void write_comment(std::size_t from, std::size_t to);
    Gap write_gap(std::size_t from, std::size_t to, std::size_t depth, bool opening);
    void write_inline_comments(std::size_t from, std::size_t to);
    void start_line(const Gap& gap, std::size_t depth, bool first);
    void start_element(const Gap& gap, bool first);
    bool write_value();
    bool write_short_array();
    bool finish_element();

    std::string_view s_;
    std::size_t n_;
    std::size_t p_ = 0;
    ResolvedIndent indent_;
    const CancelCheck& cancelled_;
    std::string_view eol_;
    bool trailing_commas_ = false;
    std::vector<bool> open_objects_;  // per open container: whether it is an object
    std::string out_;
    std::size_t line_begin_ = 0;    // where the output's current line starts
    std::size_t line_content_ = 0;  // where its indentation ends
    std::size_t next_check_ = 0;
    Stop stop_ = Stop::none;
};

std::size_t Layout::scalar_end(std::size_t q) const {
    if (s_[q] == '"') {
        for (++q;; ++q) {
            if (s_[q] == '\\') ++q;
            else if (s_[q] == '"') return q + 1;
        }
    }
    while (q < n_ && !is_blank(s_[q]) && s_[q] != ',' && s_[q] != ']' && s_[q] != '}' && s_[q] != '/' && s_[q] != ':') ++q;
    return q;
}

// Tabs count as the indentation width, as the line width is measured by the formatters.
std::size_t Layout::current_column() const {
    std::size_t column = 0;
    for (std::size_t i = line_begin_; i < out_.size(); ++i) {
        if (out_[i] == '\t') column += indent_.width;
        else column += !is_continuation(out_[i]);
    }
    return column;
}

void Layout::newline(std::size_t depth) {
    if (out_.empty()) return;  // nothing before the first token
    if (out_.size() >= next_check_) {
        next_check_ = out_.size() + kCheckSpacing;
        if (!output_within_cap(out_.size())) stop_ = Stop::too_large;
        else if (cancelled_()) stop_ = Stop::cancelled;
    }
    out_ += eol_;
    line_begin_ = out_.size();
    if (indent_.use_tabs) out_.append(depth, '\t');
    else out_.append(indent_columns(depth), ' ');
    line_content_ = out_.size();
}

// Comment lines lose their trailing white space (a line comment the CR of its line break); a block
// comment's own line breaks become the output's.
void Layout::write_comment(std::size_t from, std::size_t to) {
    auto trimmed = [](std::string_view line) {
        while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
        return line;
    };
    std::string_view comment = s_.substr(from, to - from);
    for (std::size_t lf = comment.find('\n'); lf != std::string_view::npos; lf = comment.find('\n')) {
        out_ += trimmed(comment.substr(0, lf));
        out_ += eol_;
        line_begin_ = line_content_ = out_.size();
        comment.remove_prefix(lf + 1);
    }
    out_ += trimmed(comment);
}

// The comments of s_[from, to), which holds only white space, comments and at most one comma (the
// comma is written by the caller). `opening`: the gap follows an opening bracket or starts the text,
// so its first comment takes a line of its own and no blank line comes before it.
Layout::Gap Layout::write_gap(std::size_t from, std::size_t to, std::size_t depth, bool opening) {
    Gap gap;
    bool own_line = false, block = false;
    for (std::size_t q = from; q < to;) {
        if (s_[q] != '/') {
            gap.newlines += s_[q++] == '\n';
            continue;
        }
        const std::size_t end = comment_end(q);
        const bool first = opening && !gap.wrote_comment;
        own_line = first || gap.newlines > 0;
        if (own_line) {
            if (gap.newlines > 1 && !first) out_ += eol_;
            newline(depth);
        } else {
            out_ += ' ';
        }
        write_comment(q, end);
        block = s_[q + 1] == '*';
        gap.wrote_comment = true;
        gap.newlines = 0;
        q = end;
    }
    gap.joins_next = gap.wrote_comment && own_line && block && gap.newlines == 0;
    return gap;
}

// Comments between a key and its value stay there, each after a blank.
void Layout::write_inline_comments(std::size_t from, std::size_t to) {
    for (std::size_t q = from; q < to;) {
        if (s_[q] != '/') {
            ++q;
            continue;
        }
        const std::size_t end = comment_end(q);
        if (!at_line_start()) out_ += ' ';
        write_comment(q, end);
        if (s_[q + 1] == '/') newline(open_objects_.size());
        q = end;
    }
}

void Layout::start_line(const Gap& gap, std::size_t depth, bool first) {
    if (gap.joins_next) {
        out_ += ' ';
        return;
    }
    if (gap.newlines > 1 && !first) out_ += eol_;
    newline(depth);
}

// Starts the element at p_ of the innermost container: its line, and for an object the key and
// colon, leaving p_ at the value.
void Layout::start_element(const Gap& gap, bool first) {
    start_line(gap, open_objects_.size(), first);
    if (!open_objects_.back()) return;
    const std::size_t key_end = scalar_end(p_);
    out_.append(s_, p_, key_end - p_);
    const std::size_t colon = next_token(key_end);
    write_inline_comments(key_end, colon);
    out_ += ':';
    const std::size_t value = next_token(colon + 1);
    write_inline_comments(colon + 1, value);
    if (!at_line_start()) out_ += ' ';
    p_ = value;
}

// Writes the value at p_; true when it is complete, false when it opened a container whose first
// element is now at p_.
bool Layout::write_value() {
    const char c = s_[p_];
    if (c != '{' && c != '[') {
        const std::size_t end = scalar_end(p_);
        out_.append(s_, p_, end - p_);
        p_ = end;
        return true;
    }
    if (c == '[' && write_short_array()) return true;
    const char close = c == '{' ? '}' : ']';
    const std::size_t depth = open_objects_.size();
    const std::size_t first = next_token(p_ + 1);
    out_ += c;
    if (s_[first] == close) {
        if (write_gap(p_ + 1, first, depth + 1, true).wrote_comment) newline(depth);
        out_ += close;
        p_ = first + 1;
        return true;
    }
    open_objects_.push_back(c == '{');
    const Gap gap = write_gap(p_ + 1, first, depth + 1, true);
    p_ = first;
    start_element(gap, !gap.wrote_comment);
    return false;
}

// An array at p_ of scalars only, without comments: on one line when it fits, else, when all are
// numbers, filling lines. False, with nothing written, for any other array.
bool Layout::write_short_array() {
    const std::size_t column = current_column();
    std::size_t count = 0, width = 2;
    bool numbers = true;
    std::size_t q = skip_blanks(p_ + 1);
    while (s_[q] != ']') {
        const char c = s_[q];
        if (c == '/' || c == '[' || c == '{') return false;
        const std::size_t end = scalar_end(q);
        for (std::size_t i = q; i < end; ++i) width += !is_continuation(s_[i]);
        if (++count > 1) width += 2;
        numbers = numbers && (c == '-' || (c >= '0' && c <= '9'));
        if (!numbers && column + width > kLineWidth) return false;
        q = skip_blanks(end);
        if (s_[q] == ',') q = skip_blanks(q + 1);
    }
    if (count == 0) return false;
    const std::size_t close = q;
    // The comma that follows the array on its line counts towards the width.
    bool comma_after = false;
    if (!open_objects_.empty()) {
        const std::size_t next = next_token(close + 1);
        const char after_comma = s_[next] == ',' ? s_[next_token(next + 1)] : ']';
        comma_after = trailing_commas_ || (after_comma != ']' && after_comma != '}');
    }
    const bool fits = column + width + comma_after <= kLineWidth;
    if (!fits && !(numbers && count > 1)) return false;

    out_ += '[';
    const std::size_t depth = open_objects_.size() + 1;
    if (!fits) newline(depth);
    std::size_t line_column = indent_columns(depth);
    bool first = true;
    for (q = skip_blanks(p_ + 1); q != close && stop_ == Stop::none;) {
        const std::size_t end = scalar_end(q);
        std::size_t next = skip_blanks(end);
        if (s_[next] == ',') next = skip_blanks(next + 1);
        const bool comma = !fits && (next != close || trailing_commas_);
        if (fits) {
            if (!first) out_ += ", ";
        } else {
            const std::size_t token_width = end - q + comma;  // numbers are ASCII
            if (first) {
                line_column += token_width;
            } else if (line_column + 1 + token_width <= kLineWidth) {
                out_ += ' ';
                line_column += 1 + token_width;
            } else {
                newline(depth);
                line_column = indent_columns(depth) + token_width;
            }
        }
        out_.append(s_, q, end - q);
        if (comma) out_ += ',';
        first = false;
        q = next;
    }
    if (!fits) newline(depth - 1);
    out_ += ']';
    p_ = close + 1;
    return true;
}

// After a complete value inside a container: its comma, the comments after it, and then either the
// next element (false) or the container's close (true: the container is a complete value).
bool Layout::finish_element() {
    const std::size_t depth = open_objects_.size();
    const char close = open_objects_.back() ? '}' : ']';
    const std::size_t next = next_token(p_);
    const std::size_t after = s_[next] == ',' ? next_token(next + 1) : next;
    const bool last = s_[after] == close;
    if (!last || trailing_commas_) out_ += ',';
    const Gap gap = write_gap(p_, after, depth, false);
    p_ = after;
    if (!last) {
        start_element(gap, false);
        return false;
    }
    newline(depth - 1);
    out_ += close;
    open_objects_.pop_back();
    ++p_;
    return true;
}

Result<std::string> Layout::run() {
    JsonReadOptions options;
    options.reading = JsonReading::lenient;
    options.build = false;
    options.cancelled = &cancelled_;
    if (auto checked = read_json(s_, options); !checked.ok()) {
        if (checked.error().starts_with(kNestingError)) return Failure{std::string(kNestedTooDeeply)};
        return Failure{checked.error()};
    }
    const Survey found = survey(s_);
    trailing_commas_ = found.trailing_comma;
    eol_ = found.eol;
    out_.reserve(n_ + n_ / 2);

    const std::size_t first = next_token(0);
    const Gap gap = write_gap(0, first, 0, true);
    start_line(gap, 0, !gap.wrote_comment);
    p_ = first;
    bool complete = false;
    while (!complete && stop_ == Stop::none) {
        complete = write_value();
        while (complete && !open_objects_.empty() && stop_ == Stop::none) complete = finish_element();
    }
    write_gap(p_, n_, 0, false);
    out_ += eol_;
    if (stop_ == Stop::cancelled || (stop_ == Stop::none && cancelled_())) return cancelled_failure();
    if (stop_ == Stop::too_large || !output_within_cap(out_.size())) return Failure{std::string(kOutputTooLargeMessage)};
    return std::move(out_);
}

}  // namespace

Result<std::string> layout_json(std::string_view text, const ResolvedIndent& indent, const CancelCheck& cancelled) {
    return Layout(text, indent, cancelled).run();
}

}  // namespace vornalith::transform::actions

#include "markdown/render.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "html_escape.h"
#include "markdown/sanitize.h"
#include "table_cost.h"
#include "tag_nesting.h"
#include "words.h"
#include "text/unicode.h"

// Node types the extensions register at run time; their header is not installed.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace vornalith::markdown {

namespace {

constexpr unsigned kCancelCheckEvents = 5000;

struct Extensions {
    cmark_syntax_extension* table;
    cmark_syntax_extension* strikethrough;
    cmark_syntax_extension* tasklist;
};

// The registry behind the extensions is global and filled without a lock: fill it once.
const Extensions& extensions() {
    static std::once_flag once;
    static Extensions found{};
    std::call_once(once, [] {
        cmark_gfm_core_extensions_ensure_registered();
        found = {cmark_find_syntax_extension("table"), cmark_find_syntax_extension("strikethrough"),
                 cmark_find_syntax_extension("tasklist")};
    });
    return found;
}

struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct IterDeleter {
    void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

void append_number(std::string& out, std::uint64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

const char* nonnull(const char* s) { return s ? s : ""; }

const char* heading_name(cmark_node* heading) {
    static const char* const names[] = {"h1", "h2", "h3", "h4", "h5", "h6"};
    const int level = cmark_node_get_heading_level(heading);
    return names[(level >= 1 && level <= 6 ? level : 1) - 1];
}

// The writer has two forms. The sanitiser's input (`Form::ForSanitiser`) is the HTML the preview's
// writer is defined by. When the text holds no raw HTML, that HTML is well-formed and made only of
// allowed elements, so the writer can apply the policy itself and write exactly what the sanitiser
// would have made of it (`Form::Final`), sparing the HTML parse; it gives up at the first raw HTML.
enum class Form { ForSanitiser, Final };

class HtmlWriter {
public:
    HtmlWriter(std::string_view text, Form form) : final_(form == Form::Final), nesting_(kMaxNesting) {
        out_.reserve(text.size() * 2);
        map_lines(text);
    }

    void enter(cmark_node* node);
    void exit(cmark_node* node);
    bool met_raw_html() const { return met_raw_html_; }
    std::string take() { return std::move(out_); }

private:
    // cmark ends lines at LF, CR LF and a lone CR; data-line counts LF only. Without a lone CR the
    // two numberings agree and no table is kept.
    void map_lines(std::string_view text) {
        bool lone_cr = false;
        for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
            if (i + 1 >= text.size() || text[i + 1] != '\n') {
                lone_cr = true;
                break;
            }
        }
        if (!lone_cr) return;
        lf_line_of_.push_back(1);  // cmark numbers lines from 1; entry 0 is unused
        lf_line_of_.push_back(1);
        std::uint32_t lf_line = 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                lf_line_of_.push_back(++lf_line);
            } else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
                lf_line_of_.push_back(lf_line);
            }
        }
    }

    std::uint32_t lf_line(int cmark_line) const {
        if (cmark_line <= 0) return 1;
        if (lf_line_of_.empty()) return static_cast<std::uint32_t>(cmark_line);
        const auto i = static_cast<std::size_t>(cmark_line);
        return i < lf_line_of_.size() ? lf_line_of_[i] : lf_line_of_.back();
    }

    // The line a block starts on. A paragraph whose last lines became a table has lost its position;
    // the table kept the paragraph's and is placed by its rows, which take one line each.
    int start_line(cmark_node* node) const {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TABLE) {
            int rows = 0;
            for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) ++rows;
            return cmark_node_get_end_line(node) - rows;  // the delimiter row follows the head
        }
        const int line = cmark_node_get_start_line(node);
        if (line > 0) return line;
        cmark_node* next = cmark_node_next(node);
        if (next && cmark_node_get_type(next) == CMARK_NODE_TABLE) return cmark_node_get_start_line(next);
        return static_cast<int>(last_line_);
    }

    void write_data_line(cmark_node* node) {
        last_line_ = lf_line(start_line(node));
        out_.append(" data-line=\"");
        append_number(out_, last_line_);
        out_.push_back('"');
    }

    // Opens a generated element unless the nesting cap is reached; a node whose tag was skipped is
    // marked so that its exit writes nothing either.
    bool open(cmark_node* node, std::string_view name) {
        if (!nesting_.can_open()) {
            cmark_node_set_user_data(node, mark_);
            return false;
        }
        nesting_.open(name);
        return true;
    }
    bool was_skipped(cmark_node* node) const { return cmark_node_get_user_data(node) == mark_; }

    // Tells this writer's marks from those of an earlier walk over the same tree.
    static void* next_mark() {
        static std::atomic<std::uintptr_t> marks{0};
        return reinterpret_cast<void*>(++marks);
    }
    void close(std::string_view name) { nesting_.close(name); }

    void text(std::string_view text) { append_escaped(out_, text, final_ ? Escape::HtmlText : Escape::MarkdownText); }
    // Titles, alt text and the code class: the writer's text escaping is the serialiser's attribute one.
    void attribute_text(std::string_view text) {
        append_escaped(out_, text, final_ ? Escape::HtmlAttribute : Escape::MarkdownText);
    }
    // ` name="url"`; in the final form only when the policy keeps it.
    void url_attribute(std::string_view element, std::string_view name, std::string_view url) {
        std::string parsed;
        if (final_) {
            parsed = as_parsed(url);
            if (!filter_markdown_attribute(element, name, parsed)) return;
            url = parsed;
        }
        out_.push_back(' ');
        out_.append(name);
        out_.append("=\"");
        append_escaped(out_, url, final_ ? Escape::HtmlAttribute : Escape::MarkdownDestination);
        out_.push_back('"');
    }
    const char* void_end() const { return final_ ? ">" : " />"; }

    // An HTML block is checked on its own; inline HTML with the paragraph, heading or cell around it,
    // so that an element opened and closed by two inline tags of one paragraph stays whole.
    void raw_html(std::string_view html, bool block) {
        if (final_) {
            met_raw_html_ = true;
            return;
        }
        TagNesting::State before;
        if (block) {
            before = nesting_.state();
        } else if (!leaf_nesting_) {
            // Only the leaf's own generated elements were opened since it began, and they are closed.
            leaf_nesting_ = nesting_.state();
            leaf_nesting_->resize(leaf_depth_);
        }
        const std::size_t start = out_.size();
        if (!nesting_.admit_raw(html)) return text(html);
        out_.append(html);
        if (block) contain(start, std::move(before));
    }

    void begin_leaf() {
        leaf_start_ = out_.size();
        leaf_depth_ = nesting_.depth();
        leaf_nesting_.reset();
    }
    void end_leaf() {
        if (leaf_nesting_) contain(leaf_start_, std::move(*leaf_nesting_));
        leaf_nesting_.reset();
    }

    // Raw HTML that leaves the HTML parser inside a tag, a comment, a raw-text element (textarea,
    // title ...) or SVG would take the rest of the note with it; such a block is replaced by its own
    // sanitised form, which closes what it opened, and the rest renders as Markdown.
    void contain(std::size_t start, TagNesting::State before) {
        const std::string_view written = std::string_view(out_).substr(start);
        if (is_self_contained_html(written)) return;
        std::string clean = sanitize_markdown_html(written);
        out_.resize(start);
        out_ += clean;
        nesting_.restore(std::move(before));
    }

    void simple_open(cmark_node* node, const char* name, bool line) {
        if (!open(node, name)) return;
        out_.push_back('<');
        out_.append(name);
        if (line) write_data_line(node);
        out_.push_back('>');
    }
    void simple_close(cmark_node* node, const char* name, bool newline) {
        if (was_skipped(node)) return;
        close(name);
        out_.append("</");
        out_.append(name);
        out_.append(newline ? ">\n" : ">");
    }

    static bool in_tight_list(cmark_node* paragraph) {
        cmark_node* item = cmark_node_parent(paragraph);
        if (!item || cmark_node_get_type(item) != CMARK_NODE_ITEM) return false;
        cmark_node* list = cmark_node_parent(item);
        return list && cmark_node_get_list_tight(list);
    }

    void write_task_marker(bool checked) {
        out_.append(checked ? "<input type=\"checkbox\" checked=\"\" disabled=\"\"" : "<input type=\"checkbox\" disabled=\"\"");
        out_.append(void_end());
        out_.push_back(' ');
    }

    void write_title(cmark_node* node) {
        const std::string_view title = nonnull(cmark_node_get_title(node));
        if (title.empty()) return;
        out_.append(" title=\"");
        attribute_text(title);
        out_.push_back('"');
    }

    void enter_image_alt(cmark_node* node);
    void exit_image_alt(cmark_node* node);

    const bool final_;
    void* const mark_ = next_mark();
    bool met_raw_html_ = false;
    std::string out_;
    TagNesting nesting_;
    std::vector<std::uint32_t> lf_line_of_;
    std::uint32_t last_line_ = 1;
    unsigned image_depth_ = 0;
    std::vector<std::uint8_t> alignments_;
    std::size_t cell_index_ = 0;
    bool in_head_ = false;
    bool table_open_ = false;
    int pending_task_ = -1;  // checkbox of a loose task item, written inside its first paragraph
    // The paragraph, heading or table cell being written: where its content starts and, once it has
    // met inline HTML, the open elements from before it.
    std::size_t leaf_start_ = 0;
    std::size_t leaf_depth_ = 0;
    std::optional<TagNesting::State> leaf_nesting_;
};

void HtmlWriter::enter_image_alt(cmark_node* node) {
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == CMARK_NODE_IMAGE) {
        ++image_depth_;
    } else if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) {
        attribute_text(nonnull(cmark_node_get_literal(node)));
    } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
        out_.push_back(' ');
    }
}

void HtmlWriter::exit_image_alt(cmark_node* node) {
    if (cmark_node_get_type(node) != CMARK_NODE_IMAGE || --image_depth_ > 0) return;
    out_.push_back('"');
    if (final_) out_.append(" loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\"");
    out_.append(void_end());
}

void HtmlWriter::enter(cmark_node* node) {
    if (image_depth_ > 0) return enter_image_alt(node);
    const cmark_node_type type = cmark_node_get_type(node);
    switch (type) {
        case CMARK_NODE_DOCUMENT:
            return;
        case CMARK_NODE_PARAGRAPH:
            if (!in_tight_list(node)) simple_open(node, "p", true);
            begin_leaf();
            if (pending_task_ >= 0) {
                write_task_marker(pending_task_ == 1);
                pending_task_ = -1;
            }
            return;
        case CMARK_NODE_HEADING:
            simple_open(node, heading_name(node), true);
            begin_leaf();
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            simple_open(node, "blockquote", true);
            return;
        case CMARK_NODE_CODE_BLOCK: {
            const bool tags = open(node, "pre");
            if (tags) {
                out_.append("<pre");
                write_data_line(node);
                out_.push_back('>');
                int length = 0, offset = 0;
                char fence = 0;
                const std::string_view word = cmark_node_get_fenced(node, &length, &offset, &fence)
                                                  ? first_unicode_word(nonnull(cmark_node_get_fence_info(node)))
                                                  : std::string_view();
                if (word.empty()) {
                    out_.append("<code>");
                } else {
                    out_.append("<code class=\"language-");
                    attribute_text(word);
                    out_.append("\">");
                }
            }
            text(nonnull(cmark_node_get_literal(node)));
            if (tags) {
                close("pre");
                out_.append("</code></pre>\n");
            }
            return;
        }
        case CMARK_NODE_LIST: {
            const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            if (!open(node, ordered ? "ol" : "ul")) return;
            out_.append(ordered ? "<ol" : "<ul");
            write_data_line(node);
            const int start = cmark_node_get_list_start(node);
            if (ordered && start != 1) {
                out_.append(" start=\"");
                append_number(out_, static_cast<std::uint64_t>(start < 0 ? 0 : start));
                out_.push_back('"');
            }
            out_.append(">\n");
            return;
        }
        case CMARK_NODE_ITEM:
            simple_open(node, "li", true);
            if (cmark_node_get_syntax_extension(node) == extensions().tasklist) {
                const bool checked = cmark_gfm_extensions_get_tasklist_item_checked(node);
                cmark_node* list = cmark_node_parent(node);
                if (list && cmark_node_get_list_tight(list)) {
                    write_task_marker(checked);
                } else {
                    pending_task_ = checked ? 1 : 0;
                }
            }
            return;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            raw_html(nonnull(cmark_node_get_literal(node)), type == CMARK_NODE_HTML_BLOCK);
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            out_.append("<hr");
            write_data_line(node);
            out_.append(void_end());
            out_.push_back('\n');
            return;
        case CMARK_NODE_TEXT:
            text(nonnull(cmark_node_get_literal(node)));
            return;
        case CMARK_NODE_CODE:
            if (open(node, "code")) {
                out_.append("<code>");
                text(nonnull(cmark_node_get_literal(node)));
                close("code");
                out_.append("</code>");
            } else {
                text(nonnull(cmark_node_get_literal(node)));
            }
            return;
        case CMARK_NODE_SOFTBREAK:
            out_.push_back('\n');
            return;
        case CMARK_NODE_LINEBREAK:
            out_.append("<br");
            out_.append(void_end());
            out_.push_back('\n');
            return;
        case CMARK_NODE_EMPH:
            simple_open(node, "em", false);
            return;
        case CMARK_NODE_STRONG:
            simple_open(node, "strong", false);
            return;
        case CMARK_NODE_LINK: {
            if (!open(node, "a")) return;
            out_.append("<a");
            url_attribute("a", "href", nonnull(cmark_node_get_url(node)));
            write_title(node);
            out_.append(final_ ? " rel=\"noopener noreferrer\">" : ">");
            return;
        }
        case CMARK_NODE_IMAGE:
            out_.append("<img");
            url_attribute("img", "src", nonnull(cmark_node_get_url(node)));
            write_title(node);
            out_.append(" alt=\"");
            image_depth_ = 1;
            return;
        default:
            break;
    }
    if (type == CMARK_NODE_STRIKETHROUGH) {
        simple_open(node, "del", false);
    } else if (type == CMARK_NODE_TABLE) {
        table_open_ = open(node, "table");
        if (!table_open_) return;
        const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
        const std::uint8_t* align = cmark_gfm_extensions_get_table_alignments(node);
        alignments_.assign(align, align + (align ? columns : 0));
        out_.append("<table");
        write_data_line(node);
        out_.append(">\n");
    } else if (type == CMARK_NODE_TABLE_ROW && table_open_) {
        cell_index_ = 0;
        in_head_ = cmark_gfm_extensions_get_table_row_is_header(node);
        out_.append(in_head_ ? "<thead>\n<tr>" : "<tr>");
    } else if (type == CMARK_NODE_TABLE_CELL && table_open_) {
        out_.append(in_head_ ? "<th" : "<td");
        if (cell_index_ < alignments_.size()) {
            switch (alignments_[cell_index_]) {
                case 'l': out_.append(" align=\"left\""); break;
                case 'c': out_.append(" align=\"center\""); break;
                case 'r': out_.append(" align=\"right\""); break;
                default: break;
            }
        }
        out_.push_back('>');
        begin_leaf();
    } else if (type == CMARK_NODE_TABLE_CELL) {
        out_.push_back(' ');
        begin_leaf();
    }
}

void HtmlWriter::exit(cmark_node* node) {
    if (image_depth_ > 0) return exit_image_alt(node);
    const cmark_node_type type = cmark_node_get_type(node);
    switch (type) {
        case CMARK_NODE_PARAGRAPH:
            end_leaf();
            if (!in_tight_list(node)) simple_close(node, "p", true);
            return;
        case CMARK_NODE_HEADING:
            end_leaf();
            simple_close(node, heading_name(node), true);
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            simple_close(node, "blockquote", true);
            return;
        case CMARK_NODE_LIST:
            simple_close(node, cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? "ol" : "ul", true);
            return;
        case CMARK_NODE_ITEM:
            pending_task_ = -1;
            simple_close(node, "li", true);
            return;
        case CMARK_NODE_EMPH:
            simple_close(node, "em", false);
            return;
        case CMARK_NODE_STRONG:
            simple_close(node, "strong", false);
            return;
        case CMARK_NODE_LINK:
            simple_close(node, "a", false);
            return;
        default:
            break;
    }
    if (type == CMARK_NODE_STRIKETHROUGH) {
        simple_close(node, "del", false);
    } else if (type == CMARK_NODE_TABLE) {
        if (table_open_) {
            close("table");
            out_.append("</tbody>\n</table>\n");
        }
        table_open_ = false;
        alignments_.clear();
    } else if (type == CMARK_NODE_TABLE_ROW && table_open_) {
        out_.append(in_head_ ? "</tr>\n</thead>\n<tbody>\n" : "</tr>\n");
        in_head_ = false;
    } else if (type == CMARK_NODE_TABLE_CELL) {
        end_leaf();
        if (!table_open_) return;
        out_.append(in_head_ ? "</th>" : "</td>");
        ++cell_index_;
    }
}

using Document = std::unique_ptr<cmark_node, NodeDeleter>;

Document parse(std::string_view text) {
    const std::optional<std::string> escaped = escape_costly_table_delimiters(text);
    if (escaped) text = *escaped;
    const Extensions& ext = extensions();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    cmark_parser_attach_syntax_extension(parser.get(), ext.table);
    cmark_parser_attach_syntax_extension(parser.get(), ext.strikethrough);
    cmark_parser_attach_syntax_extension(parser.get(), ext.tasklist);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return Document(cmark_parser_finish(parser.get()));
}

// Walks the tree into `writer`, reading the cancel flag every 5,000 events; stops early (answering
// true) when the final form meets raw HTML.
bool walk(cmark_node* document, HtmlWriter& writer, const std::atomic<bool>& cancel, unsigned& events,
          bool& cancelled) {
    std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document));
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        if (++events == kCancelCheckEvents) {
            events = 0;
            if (cancel.load(std::memory_order_relaxed)) {
                cancelled = true;
                return false;
            }
        }
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER) {
            writer.enter(node);
            if (writer.met_raw_html()) return true;
        } else {
            writer.exit(node);
        }
    }
    return false;
}

Result<std::string> write_form(std::string_view text, const std::atomic<bool>& cancel, bool may_finish) {
    if (text.empty()) return std::string();
    if (cancel.load(std::memory_order_relaxed)) return Failure{kCancelled};
    const Document document = parse(text);
    unsigned events = 0;
    bool cancelled = false;
    if (may_finish && text::is_valid_utf8(text)) {
        HtmlWriter writer(text, Form::Final);
        const bool raw = walk(document.get(), writer, cancel, events, cancelled);
        if (cancelled || cancel.load(std::memory_order_relaxed)) return Failure{kCancelled};
        // cmark writes some character references (&#xFFFE;) as bytes that are not UTF-8; how the HTML
        // parser replaces those is its own affair, so such output goes through it.
        if (!raw) {
            std::string html = writer.take();
            if (text::is_valid_utf8(html)) return html;
        }
    }
    HtmlWriter writer(text, Form::ForSanitiser);
    walk(document.get(), writer, cancel, events, cancelled);
    if (cancelled || cancel.load(std::memory_order_relaxed)) return Failure{kCancelled};
    std::string html = writer.take();
    return may_finish ? sanitize_markdown_html(html) : html;
}

}  // namespace

Result<std::string> write_markdown_html(std::string_view text, const std::atomic<bool>& cancel) {
    return write_form(text, cancel, false);
}

Result<std::string> render_markdown_html(std::string_view text, const std::atomic<bool>& cancel) {
    return write_form(text, cancel, true);
}

}  // namespace vornalith::markdown

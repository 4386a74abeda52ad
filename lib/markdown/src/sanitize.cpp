/*
 * Parses an HTML fragment with Gumbo and writes the resulting tree out again, taking tag and
 * attribute names from a fixed allowlist and escaping all text and values, so no input markup is
 * copied through as it stands. The serializer walks the tree, looks each element up in the table
 * and passes the value of every attribute it recognises to the filter, which can still refuse it.
 * The same fragment parser serves a second check, which appends a probe tag and looks for it in
 * the tree. Calls share only the element table, which is built on first use and not changed
 * afterwards.
 */
#include "markdown/sanitize.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "markdown/url.h"
#include "words.h"

namespace vornalith::markdown {

namespace {

// Being in the table is what allows an element; an empty list still keeps the tag, with the global
// attributes.
struct ElementRule {
    std::vector<std::string_view> attributes;  // beside the global ones
};

// Keys and attribute names are views of string literals, so they stay valid for the whole run.
// Keep the keys whole literals: open_element hands their data out as null-terminated strings.
const std::unordered_map<std::string_view, ElementRule>& element_rules() {
    static const std::unordered_map<std::string_view, ElementRule> rules = [] {
        std::unordered_map<std::string_view, ElementRule> r;
        for (std::string_view name :
             {"a", "abbr", "acronym", "area", "article", "aside", "b", "bdi", "bdo", "blockquote", "br",
              "caption", "center", "cite", "code", "col", "colgroup", "data", "dd", "del", "details", "dfn",
              "div", "dl", "dt", "em", "figcaption", "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6",
              "header", "hgroup", "hr", "i", "img", "ins", "kbd", "li", "map", "mark", "nav", "ol", "p", "pre",
              "q", "rp", "rt", "rtc", "ruby", "s", "samp", "small", "span", "strike", "strong", "sub",
              "summary", "sup", "table", "tbody", "td", "th", "thead", "time", "tr", "tt", "u", "ul", "var",
              "wbr", "input", "picture", "source"}) {
            r.emplace(name, ElementRule{});
        }
        // The element must already be in the list above, since at() throws for a missing key.
        // Names are appended, so repeated calls for one element add up.
        auto add = [&r](std::string_view element, std::initializer_list<std::string_view> attributes) {
            auto& list = r.at(element).attributes;
            list.insert(list.end(), attributes);
        };
        add("a", {"href", "hreflang", "title"});
        add("bdo", {"dir"});
        add("blockquote", {"cite"});
        add("col", {"align", "char", "charoff", "span"});
        add("colgroup", {"align", "char", "charoff", "span"});
        add("del", {"cite", "datetime"});
        add("ins", {"cite", "datetime"});
        add("hr", {"align", "size", "width"});
        add("img", {"align", "alt", "height", "src", "width", "title", "srcset", "sizes"});
        add("ol", {"start"});
        add("q", {"cite"});
        add("table", {"align", "char", "charoff", "summary"});
        add("tbody", {"align", "char", "charoff"});
        add("thead", {"align", "char", "charoff"});
        add("tr", {"align", "char", "charoff"});
        add("td", {"align", "char", "charoff", "colspan", "headers", "rowspan"});
        add("th", {"align", "char", "charoff", "colspan", "headers", "rowspan", "scope"});
        add("input", {"type", "checked"});
        add("code", {"class"});
        add("source", {"src", "srcset", "media", "type", "sizes"});
        for (std::string_view element : {"div", "p", "h1", "h2", "h3", "h4", "h5", "h6"}) add(element, {"align"});
        add("details", {"open"});
        return r;
    }();
    return rules;
}

// open_element maps these names to literals with data-line as its last choice, so a name added
// here needs its own branch there or it is written as data-line.
bool is_global_attribute(std::string_view name) {
    return name == "lang" || name == "title" || name == "data-line";
}

// Expects `lower` to be in lower case already. Only A to Z are folded, so "CheckBox" equals
// "checkbox", while "left " with a trailing space differs from "left" by length.
bool equals_ascii_lower(std::string_view value, std::string_view lower) {
    if (value.size() != lower.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool acceptable_srcset_word(std::string_view word) {
    // Tested on the raw word, ahead of the rule below that refuses a leading slash.
    if (word.substr(0, 2) == "//") return true;
    const std::string cleaned = clean_url(word);
    if (const auto scheme = url_scheme(cleaned)) return *scheme == "http" || *scheme == "https";
    return !cleaned.empty() && cleaned[0] != '/' && cleaned[0] != '#';
}

// One refused candidate refuses the whole value. For "a.png 1x, b.png 2x" the words tested are
// a.png and b.png; the size descriptors are not looked at. Empty candidates are skipped, but a
// value made only of them is refused.
bool filter_srcset(std::string_view value) {
    bool any = false;
    std::size_t start = 0;
    // With "a," the second round starts at 2, the size, where substr still gives an empty view.
    // The last round sets start to size + 1, which ends the loop.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string_view word = first_unicode_word(value.substr(start, comma - start));
        if (!word.empty()) {
            if (!acceptable_srcset_word(word)) return false;
            any = true;
        }
        start = comma + 1;
    }
    return any;
}

// The one class the page styles code by: a single "language-" token.
bool is_language_class(std::string_view value) {
    constexpr std::string_view prefix = "language-";
    // "language-" alone is refused because nothing follows the prefix. "language-cpp" passes, and
    // "language-cpp wide" fails on the space below.
    if (value.size() <= prefix.size() || value.substr(0, prefix.size()) != prefix) return false;
    return std::none_of(value.begin(), value.end(), is_ascii_space);
}

// Copies unescaped runs in one piece: for "a<b" it appends "a" and the entity at index 1, moves
// start to 2, and the final append adds "b". Ampersands must be escaped because Gumbo has decoded
// the text: an input of "&amp;lt;" arrives as "&lt;" and would otherwise be read back as "<".
// Quotes matter only in attributes, which are written between double quotes.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = attribute ? "&quot;" : nullptr; break;
            default: break;
        }
        if (!entity) continue;
        out.append(text, start, i - start);
        out.append(entity);
        start = i + 1;
    }
    out.append(text, start, text.size() - start);
}

// Must cover each void element in the table; one left out would have its children walked and an
// end tag written.
bool is_void_element(std::string_view name) {
    return name == "br" || name == "hr" || name == "img" || name == "input" || name == "wbr" || name == "col" ||
           name == "area" || name == "source";
}

// Elements whose content goes with them: everything else that is not allowed leaves its content. SVG
// and MathML go whole: their content is drawing markup whose text means nothing alone, and unwrapping
// it puts HTML where a parser reading the output again would move it.
bool drops_content(const GumboElement& element) {
    // The namespace is tested as well as the tag, so an element with an allowed name is still
    // dropped when it belongs to SVG or MathML.
    return element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE ||
           element.tag_namespace != GUMBO_NAMESPACE_HTML;
}

std::string element_name(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    // The piece first spans the whole tag as written, and the Gumbo call narrows it to the name.
    // Elements the parser inserted itself have no source text; with an unknown tag they give an
    // empty name, which the table does not hold.
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.data ? piece.length : 0);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Made for one document: call run once, then take, which moves the text out.
class Serializer {
public:
    explicit Serializer(std::size_t size_hint) { out_.reserve(size_hint); }

    // Walks with an explicit stack: the tree's depth is bounded by the writer, but the walk must not
    // rely on it.
    void run(const GumboNode* root) {
        struct Frame {
            const GumboVector* children;
            unsigned next;
            const char* close;  // end tag to write when the frame is done, or null for an unwrapped element
        };
        std::vector<Frame> stack;
        // The root's frame has no end tag and its start tag is never written, so only its children
        // reach the output.
        stack.push_back({&root->v.element.children, 0, nullptr});
        while (!stack.empty()) {
            // Pushing a child frame may move the vector and invalidate this reference, so `next`
            // is advanced when the child is fetched and the frame is not touched after the push.
            Frame& frame = stack.back();
            if (frame.next >= frame.children->length) {
                if (frame.close) {
                    out_.append("</");
                    out_.append(frame.close);
                    out_.push_back('>');
                }
                stack.pop_back();
                continue;
            }
            const auto* node = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
            switch (node->type) {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                case GUMBO_NODE_CDATA:
                    append_escaped(out_, node->v.text.text, false);
                    break;
                case GUMBO_NODE_ELEMENT:
                case GUMBO_NODE_TEMPLATE: {
                    const GumboElement& element = node->v.element;
                    if (drops_content(element)) break;
                    const char* close = open_element(element);
                    // Compares addresses, not text, so open_element must return kVoid itself. A
                    // null result goes on to the push, and the children of an unwrapped element
                    // are written in its place.
                    if (close == kVoid) break;
                    stack.push_back({&element.children, 0, close});
                    break;
                }
                default:  // comments and doctypes
                    break;
            }
        }
    }

    std::string take() { return std::move(out_); }

private:
    static constexpr const char* kVoid = "";

    // Writes the start tag of an allowed element and answers its name for the end tag; answers null
    // for an element that is unwrapped and kVoid for one without content or end tag.
    const char* open_element(const GumboElement& element) {
        // This string ends with the call, which is why the tag used from here on is the table's
        // key.
        const std::string name = element_name(element);
        const auto& rules = element_rules();
        const auto rule = rules.find(name);
        if (rule == rules.end()) return nullptr;
        const std::string_view tag = rule->first;  // static storage

        if (tag == "input") {
            const GumboAttribute* type = gumbo_get_attribute(&element.attributes, "type");
            // Must come before anything is written: an input that is not a checkbox leaves no
            // trace in the output.
            if (!type || !equals_ascii_lower(type->value, "checkbox")) return kVoid;
        }
        out_.push_back('<');
        out_.append(tag);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
            const std::string_view attr_name = attribute->name;
            const auto& allowed = rule->second.attributes;
            const auto own = std::find(allowed.begin(), allowed.end(), attr_name);
            std::string_view out_name;
            if (own != allowed.end()) {
                out_name = *own;
            } else if (is_global_attribute(attr_name)) {
                out_name = attr_name == "lang" ? "lang" : attr_name == "title" ? "title" : "data-line";
            } else {
                continue;
            }
            // The value is already decoded, so a slash written as &#47; is judged as a slash and
            // then escaped afresh. A refusal drops the attribute and keeps the element.
            if (!filter_markdown_attribute(tag, out_name, attribute->value)) continue;
            out_.push_back(' ');
            out_.append(out_name);
            out_.append("=\"");
            append_escaped(out_, attribute->value, true);
            out_.push_back('"');
        }
        // None of these fixed attributes is in the table for its element. If one were, the tag
        // could carry it twice, and a parser keeps the first, which would be the document's value.
        if (tag == "a") {
            out_.append(" rel=\"noopener noreferrer\"");
        } else if (tag == "img") {
            out_.append(" loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\"");
        } else if (tag == "input") {
            out_.append(" disabled=\"\"");
        }
        out_.push_back('>');
        if (is_void_element(tag)) return kVoid;
        // The parser drops a line feed right after <pre>; keep one that the content starts with.
        if (tag == "pre" && element.children.length > 0) {
            const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
            if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) &&
                first->v.text.text[0] == '\n') {
                // Content parsed from "<pre>" and two line feeds starts with one. Writing an extra
                // one here restores the pair, so a second parse gives the same text.
                out_.push_back('\n');
            }
        }
        return tag.data();
    }

    std::string out_;
};

struct OutputDeleter {
    // The default options fit although parsing used a changed copy, because the copy keeps the
    // same deallocator.
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// Parses as if inside a div. The tree points into `html` for its original tag text, so that buffer
// must outlive the result.
std::unique_ptr<GumboOutput, OutputDeleter> parse_fragment(std::string_view html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    return std::unique_ptr<GumboOutput, OutputDeleter>(gumbo_parse_with_options(&options, html.data(), html.size()));
}

}  // namespace

// Judges values, not names: true for an attribute without a rule here means no limit on its value,
// and the caller must have checked that the element may carry it. Names are compared exactly, in
// lower case.
bool filter_markdown_attribute(std::string_view element, std::string_view attribute, std::string_view value) {
    if (attribute == "href" || attribute == "src" || attribute == "cite") return is_allowed_preview_url(value);
    if (attribute == "align") {
        return equals_ascii_lower(value, "left") || equals_ascii_lower(value, "right") ||
               equals_ascii_lower(value, "center") || equals_ascii_lower(value, "justify");
    }
    if (attribute == "srcset" && (element == "img" || element == "source")) return filter_srcset(value);
    if (attribute == "class" && element == "code") return is_language_class(value);
    return true;
}

std::string sanitize_markdown_html(std::string_view html) {
    const auto output = parse_fragment(html);
    // The extra quarter leaves room for entities and added attributes, so 400 bytes reserve 500;
    // it is only a hint.
    Serializer serializer(html.size() + html.size() / 4);
    serializer.run(output->root);
    return serializer.take();
}

// Unclosed ordinary elements do not count against a fragment: after "<b>x" the probe becomes an
// HTML child of b and the answer is true. After "<!-- x" it is swallowed by the comment and the
// answer is false.
bool is_self_contained_html(std::string_view html) {
    // A start tag put after the fragment becomes an HTML element only when the parser is back in
    // plain HTML content: not inside a tag, comment or raw-text element, not in SVG or MathML, not in
    // a select (which drops tags). It is told apart from the fragment's own elements by its position.
    constexpr std::string_view probe = "<x-probe>";
    std::string probed;
    probed.reserve(html.size() + probe.size());
    probed.append(html).append(probe);
    const auto output = parse_fragment(probed);
    // Taken after the last append, since growth could move the buffer. A fragment's own x-probe
    // tag starts at a lower address and does not match.
    const char* const probe_tag = probed.data() + html.size();
    std::vector<const GumboNode*> stack{output->root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        // Only these node types hold `v.element`; for others that union member must not be read.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& element = node->v.element;
        if (element.original_tag.length > 0 && element.original_tag.data == probe_tag) {
            return element.tag_namespace == GUMBO_NAMESPACE_HTML;
        }
        for (unsigned i = 0; i < element.children.length; ++i) {
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
        }
    }
    // The probe made no element: it ended up in text, a comment or another tag, or the parser
    // discarded it.
    return false;
}

}  // namespace vornalith::markdown

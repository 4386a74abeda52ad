// Every vector of tests/data/markdown/xss_vectors.json, rendered and parsed again as the page would:
// only allowed elements and attributes, no URL of another scheme, no handler, and a serialisation that
// parses back to itself (so the page's parser cannot build a different tree from it).
#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "markdown/render.h"
#include "markdown/sanitize.h"

namespace vornalith::markdown {
namespace {

// One entry of the JSON file. The id goes into the failure messages, as one test runs through the
// whole file.
struct Vector {
    std::string id;
    std::string markdown;
};

// Reads the file anew on each call. A missing file or broken JSON makes the parse throw, and at()
// throws on an entry without one of its keys, so a damaged data file fails the test and is not
// skipped over.
std::vector<Vector> load_vectors() {
    std::ifstream file(std::string(VORNALITH_TEST_DATA) + "/markdown/xss_vectors.json");
    const auto json = nlohmann::json::parse(file);
    std::vector<Vector> vectors;
    for (const auto& entry : json) vectors.push_back({entry.at("id"), entry.at("markdown")});
    return vectors;
}

// Goes through unsigned char because tolower is undefined for negative values, which bytes from
// 0x80 up have where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Written apart from the engine's own tables, so that a slip in one of them shows here.
const std::set<std::string> kElements = {
    "a", "abbr", "acronym", "area", "article", "aside", "b", "bdi", "bdo", "blockquote", "br", "caption", "center",
    "cite", "code", "col", "colgroup", "data", "dd", "del", "details", "dfn", "div", "dl", "dt", "em", "figcaption",
    "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "i", "img", "ins", "kbd", "li",
    "map", "mark", "nav", "ol", "p", "pre", "q", "rp", "rt", "rtc", "ruby", "s", "samp", "small", "span", "strike",
    "strong", "sub", "summary", "sup", "table", "tbody", "td", "th", "thead", "time", "tr", "tt", "u", "ul", "var",
    "wbr", "input", "picture", "source"};
// Checked by name alone, whatever element the attribute sits on. An event handler such as onclick
// fails simply by not being listed.
const std::set<std::string> kAttributes = {
    "lang", "title", "data-line", "href", "hreflang", "rel", "dir", "cite", "align", "char", "charoff", "span",
    "datetime", "size", "width", "alt", "height", "src", "srcset", "sizes", "loading", "decoding", "referrerpolicy",
    "start", "summary", "colspan", "headers", "rowspan", "scope", "type", "checked", "disabled", "class", "media", "open"};

// Reads the scheme roughly as a browser's URL parser would, so that disguised ones are seen: "
// java\nscript:x" gives "javascript". An empty result means a relative URL, as for "/a:b", where
// the slash comes before the colon.
std::string cleaned_scheme(const std::string& value) {
    std::string s;
    for (char c : value) {
        // Browsers drop tab, LF and CR anywhere in a URL, so they must go before the scheme is
        // looked for.
        if (c != '\t' && c != '\n' && c != '\r') s.push_back(c);
    }
    // The length 30 is needed because the set begins with NUL, which would otherwise end the
    // literal at once. Tab, LF and CR are left out of the set, having been removed above.
    const auto begin = s.find_first_not_of(std::string("\0\1\2\3\4\5\6\7\10\13\14\16\17\20\21\22\23\24\25\26\27\30\31\32\33\34\35\36\37 ", 30));
    s = begin == std::string::npos ? "" : s.substr(begin);
    const auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    for (std::size_t i = 0; i < colon; ++i) {
        // A character that cannot stand in a scheme means that the colon belongs to a path, query
        // or fragment.
        if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '+' && s[i] != '-' && s[i] != '.') return "";
    }
    return lower(s.substr(0, colon));
}

// Walks the tree with its own stack instead of recursion, so deeply nested vectors do not use up
// the call stack. Failures are non-fatal, so one vector can report several.
void check_tree(const GumboNode* root, const std::string& id) {
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_COMMENT) ADD_FAILURE() << id << ": comment survived";
        // v is a union: its element member may be read only for these two node types. Templates
        // are included so that their children are visited as well.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& element = node->v.element;
        // The root is the html element the parser makes itself, not part of the output, and html
        // is not in kElements.
        if (node != root) {
            GumboStringPiece original = element.original_tag;
            // Narrows the piece from the whole tag text to the name. It is needed for unknown
            // elements, for which Gumbo's normalised name is empty.
            gumbo_tag_from_original_text(&original);
            const std::string name = element.tag != GUMBO_TAG_UNKNOWN ? gumbo_normalized_tagname(element.tag)
                                                                       : lower(std::string(original.data, original.length));
            EXPECT_EQ(element.tag_namespace, GUMBO_NAMESPACE_HTML) << id;
            EXPECT_TRUE(kElements.count(name)) << id << ": element " << name;
            for (unsigned i = 0; i < element.attributes.length; ++i) {
                const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
                const std::string attr = attribute->name;
                EXPECT_TRUE(kAttributes.count(attr)) << id << ": attribute " << attr << " on " << name;
                if (attr == "href" || attr == "src" || attr == "cite") {
                    const std::string scheme = cleaned_scheme(attribute->value);
                    EXPECT_TRUE(scheme.empty() || scheme == "http" || scheme == "https" || scheme == "mailto" ||
                                scheme == "ftp" || scheme == "tel")
                        << id << ": " << attr << "=" << attribute->value;
                }
                // A srcset holds a list of URLs, and cleaned_scheme would look only at the start
                // of the first, so the whole value is searched.
                if (attr == "srcset") {
                    const std::string value = lower(attribute->value);
                    EXPECT_EQ(value.find("javascript"), std::string::npos) << id;
                    EXPECT_EQ(value.find("data:"), std::string::npos) << id;
                }
                // rfind with position 0 tests for a prefix: it can match at the start and nowhere
                // else.
                if (attr == "class") EXPECT_EQ(std::string(attribute->value).rfind("language-", 0), 0u) << id;
                if (name == "input" && attr == "type") EXPECT_EQ(lower(attribute->value), "checkbox") << id;
            }
            if (name == "input") EXPECT_NE(gumbo_get_attribute(&element.attributes, "disabled"), nullptr) << id;
        }
        for (unsigned i = 0; i < element.children.length; ++i) {
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
        }
    }
}

// Guards the test below, whose loop would pass without checking anything if the file held an empty
// array.
TEST(XssVectors, FileHoldsAtLeastEightyVectors) { EXPECT_GE(load_vectors().size(), 80u); }

// Takes each vector through the full renderer, then checks the result three ways: as raw text, as
// a parsed tree, and by sanitising it once more.
TEST(XssVectors, NothingExecutableSurvivesAndTheOutputIsStable) {
    for (const auto& vector : load_vectors()) {
        std::atomic<bool> cancel{false};
        auto html = render_markdown_html(vector.markdown, cancel);
        EXPECT_TRUE(html.ok()) << vector.id;
        if (!html.ok()) continue;
        const std::string& out = html.value();
        // Looks at the characters and not the tree, so it also finds a tag that the parser would
        // drop or move.
        for (const char* needle : {"<script", "<style", "<svg", "<math", "<iframe", "<object", "<embed", "<!--"}) {
            EXPECT_EQ(lower(out).find(needle), std::string::npos) << vector.id << ": " << out;
        }
        GumboOptions options = kGumboDefaultOptions;
        // The page inserts the HTML into an element, so it is parsed as the content of a div.
        // Parsed as a document, it would gain head and body elements, which check_tree rejects.
        options.fragment_context = GUMBO_TAG_DIV;
        GumboOutput* parsed = gumbo_parse_with_options(&options, out.data(), out.size());
        // The tree points into out for the original tag text, so out must outlive this call.
        check_tree(parsed->root, vector.id);
        gumbo_destroy_output(&options, parsed);
        // Clean output must be a fixed point: a second pass that changes anything means the first
        // left something that reads differently when parsed again.
        EXPECT_EQ(sanitize_markdown_html(out), out) << vector.id;
    }
}

}  // namespace
}  // namespace vornalith::markdown

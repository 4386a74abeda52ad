// The sanitiser's allow and deny rules, each on the smallest fragment that shows it.
#include <gtest/gtest.h>

#include <string>

#include "markdown/sanitize.h"

namespace vornalith::markdown {
namespace {

// One row of the policy table: a fragment goes in, and the complete output is compared, so an
// extra blank or a changed attribute order fails too.
struct SanitizeCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    const char* html;
    // The exact serialised result, which can hold more than the input did: an implied <tbody>, an
    // empty value as in checked="", or attributes the sanitiser adds itself.
    const char* clean;
};

// Holds no state; it only gives the rows a suite name, and each row runs and reports as a test of
// its own.
class SanitizeTable : public testing::TestWithParam<SanitizeCase> {};

// Calls the sanitiser on the bare fragment, without the Markdown writer, so a failure here points
// at the policy and not at rendering.
TEST_P(SanitizeTable, KeepsOnlyWhatThePolicyAllows) {
    EXPECT_EQ(sanitize_markdown_html(GetParam().html), GetParam().clean);
}

// Attributes that survive keep their order and forced ones follow: an img with src and alt gains
// loading, decoding and referrerpolicy, whatever values it had for them. An a element gets the
// fixed rel even when its href is removed. Schemes are read after character references are decoded
// and control characters dropped, so "java&#9;script:" counts as javascript. A srcset stands or
// falls as a whole: in "a.png 1x, /b.png 2x" the rooted second candidate removes both. Unknown
// elements are unwrapped to their text, while script, style, svg and math go with their content.
INSTANTIATE_TEST_SUITE_P(
    Policy, SanitizeTable,
    testing::Values(
        // Elements
        SanitizeCase{"script_removed_with_content", "a<script>alert(1)</script>b", "ab"},
        SanitizeCase{"style_removed_with_content", "a<style>p{}</style>b", "ab"},
        SanitizeCase{"unknown_element_keeps_text", "<blink>x</blink><made-up>y</made-up>", "xy"},
        SanitizeCase{"iframe_object_embed_form_dropped",
                     "<iframe src=x></iframe><object data=x>o</object><embed src=x><form><button>b</button></form>",
                     "ob"},
        SanitizeCase{"comments_removed", "a<!-- c -->b<!-- <script>x</script> -->c", "abc"},
        SanitizeCase{"svg_and_math_removed_whole", "a<svg><a href=\"/x\">s</a><foreignObject><p>p</p></foreignObject></svg>"
                     "<math><mi>m</mi></math>b", "ab"},
        SanitizeCase{"template_unwrapped", "<template><b>t</b></template>", "<b>t</b>"},
        SanitizeCase{"text_escaped", "<p>&lt;script&gt; &amp;amp; \"q\"</p>", "<p>&lt;script&gt; &amp;amp; \"q\"</p>"},
        SanitizeCase{"textarea_content_becomes_text", "<textarea><img src=x onerror=alert(1)></textarea>",
                     "&lt;img src=x onerror=alert(1)&gt;"},
        SanitizeCase{"pre_keeps_leading_newline", "<pre>\n\nx</pre>", "<pre>\n\nx</pre>"},
        // Global attributes
        SanitizeCase{"data_line_lang_title_everywhere", "<span data-line=\"7\" lang=\"en\" title=\"t\" id=\"i\" style=\"x\">s</span>",
                     "<span data-line=\"7\" lang=\"en\" title=\"t\">s</span>"},
        SanitizeCase{"event_handlers_removed", "<p onclick=\"x\" onmouseover=\"y\" data-line=\"1\">p</p>", "<p data-line=\"1\">p</p>"},
        SanitizeCase{"class_only_on_code", "<p class=\"c\"><code class=\"language-rs\">x</code></p>",
                     "<p><code class=\"language-rs\">x</code></p>"},
        SanitizeCase{"code_class_must_be_one_language_token",
                     "<code class=\"hljs\">a</code><code class=\"language-a b\">b</code><code class=\"language-\">c</code>",
                     "<code>a</code><code>b</code><code>c</code>"},
        SanitizeCase{"heading_loses_id", "<h2 id=\"x\" align=\"right\">h</h2>", "<h2 align=\"right\">h</h2>"},
        // Links
        SanitizeCase{"link_schemes_kept", "<a href=\"https://a\">1</a><a href=\"mailto:m@a\">2</a><a href=\"tel:1\">3</a><a href=\"ftp://f\">4</a>",
                     "<a href=\"https://a\" rel=\"noopener noreferrer\">1</a><a href=\"mailto:m@a\" rel=\"noopener noreferrer\">2</a>"
                     "<a href=\"tel:1\" rel=\"noopener noreferrer\">3</a><a href=\"ftp://f\" rel=\"noopener noreferrer\">4</a>"},
        SanitizeCase{"link_bad_schemes_lose_href", "<a href=\"javascript:alert(1)\">j</a><a href=\"file:///etc/passwd\">f</a>",
                     "<a rel=\"noopener noreferrer\">j</a><a rel=\"noopener noreferrer\">f</a>"},
        SanitizeCase{"relative_link_unchanged", "<a href=\"notes/other.md#x\" hreflang=\"de\" title=\"t\">r</a>",
                     "<a href=\"notes/other.md#x\" hreflang=\"de\" title=\"t\" rel=\"noopener noreferrer\">r</a>"},
        SanitizeCase{"own_rel_and_target_dropped", "<a href=\"/x\" rel=\"opener\" target=\"_blank\">r</a>",
                     "<a href=\"/x\" rel=\"noopener noreferrer\">r</a>"},
        SanitizeCase{"scheme_after_cleanup_tab", "<a href=\"java&#9;script:alert(1)\">t</a>", "<a rel=\"noopener noreferrer\">t</a>"},
        SanitizeCase{"scheme_after_cleanup_control", "<a href=\"&#1;javascript:alert(1)\">c</a>", "<a rel=\"noopener noreferrer\">c</a>"},
        SanitizeCase{"scheme_after_cleanup_newline_upper", "<a href=\" JAVA\nSCRIPT:alert(1)\">n</a>", "<a rel=\"noopener noreferrer\">n</a>"},
        SanitizeCase{"cite_checked_like_href", "<blockquote cite=\"javascript:x\">a</blockquote><q cite=\"https://s\">b</q>",
                     "<blockquote>a</blockquote><q cite=\"https://s\">b</q>"},
        // Images
        SanitizeCase{"img_forced_values", "<img src=\"a.png\" loading=\"eager\" decoding=\"sync\" referrerpolicy=\"unsafe-url\" alt=\"a\">",
                     "<img src=\"a.png\" alt=\"a\" loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"img_data_src_removed", "<img src=\"data:image/png;base64,AA\">",
                     "<img loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_relative_with_widths_kept", "<img srcset=\"a.png 1x, b/c.png 2x\">",
                     "<img srcset=\"a.png 1x, b/c.png 2x\" loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_with_rooted_candidate_removed", "<img srcset=\"a.png 1x, /b.png 2x\">",
                     "<img loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_with_fragment_removed", "<img srcset=\"#a\">", "<img loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_with_data_or_mailto_removed", "<img srcset=\"data:x 1x\"><img srcset=\"a.png, mailto:m\">",
                     "<img loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\"><img loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_protocol_relative_and_https_kept", "<img srcset=\"//cdn/a.png 1x, https://b/c.png 2x\">",
                     "<img srcset=\"//cdn/a.png 1x, https://b/c.png 2x\" loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_only_commas_removed", "<img srcset=\" , ,\">", "<img loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\">"},
        SanitizeCase{"srcset_not_on_other_elements", "<p srcset=\"/x\">p</p>", "<p>p</p>"},
        SanitizeCase{"picture_with_sources",
                     "<picture><source srcset=\"a.webp\" media=\"(min-width: 1px)\" type=\"image/webp\" onerror=\"x\"><img src=\"a.png\"></picture>",
                     "<picture><source srcset=\"a.webp\" media=\"(min-width: 1px)\" type=\"image/webp\">"
                     "<img src=\"a.png\" loading=\"lazy\" decoding=\"async\" referrerpolicy=\"no-referrer\"></picture>"},
        SanitizeCase{"source_src_scheme_checked", "<picture><source src=\"javascript:x\"></picture>", "<picture><source></picture>"},
        // align
        SanitizeCase{"align_case_kept_as_written", "<div align=\"CENTER\">c</div>", "<div align=\"CENTER\">c</div>"},
        SanitizeCase{"align_unknown_value_removed", "<div align=\"middle\">m</div><p align=\"\">e</p>", "<div>m</div><p>e</p>"},
        SanitizeCase{"align_on_cells", "<table><tr><td align=\"justify\" colspan=\"2\" style=\"x\">c</td></tr></table>",
                     "<table><tbody><tr><td align=\"justify\" colspan=\"2\">c</td></tr></tbody></table>"},
        SanitizeCase{"align_not_on_span", "<span align=\"left\">s</span>", "<span>s</span>"},
        // input
        SanitizeCase{"checkbox_kept_and_disabled", "<input type=\"checkbox\" checked id=\"a\" onclick=\"x\">",
                     "<input type=\"checkbox\" checked=\"\" disabled=\"\">"},
        SanitizeCase{"other_inputs_removed", "<input type=\"text\" value=\"v\"><input><input type=\"image\" src=\"x\">", ""},
        SanitizeCase{"checkbox_type_any_case", "<input type=\"CheckBox\" disabled>", "<input type=\"CheckBox\" disabled=\"\">"},
        // details
        SanitizeCase{"details_open_with_summary", "<details open ontoggle=\"x\"><summary>s</summary>b</details>",
                     "<details open=\"\"><summary>s</summary>b</details>"},
        // Attribute values are escaped on output.
        SanitizeCase{"attribute_quotes_escaped", "<span title='a\"&lt;b&gt;'>x</span>", "<span title=\"a&quot;&lt;b&gt;\">x</span>"}),
    [](const testing::TestParamInfo<SanitizeCase>& info) { return std::string(info.param.name); });

// The question is not whether every element is closed but whether HTML placed after the fragment
// would still be parsed as ordinary markup. An open div or table cell passes, because tags after
// it are still read as tags.
TEST(IsSelfContainedHtml, TellsFragmentsThatLeaveTheParserElsewhere) {
    // The refused rows leave the parser in one of three conditions: inside an element that treats
    // what follows by other rules, such as textarea, svg or select; inside an unfinished tag or
    // attribute value; or inside an open comment. "a < b" passes because a "<" followed by a blank
    // is plain text, whereas "</" at the very end is the start of a tag. The row with textarea,
    // svg and a comment all closed shows that using them is no problem in itself.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"<div><details><summary>s</summary>", true},  // left open, but what follows is still HTML
        {"<table><tr><td>x", true},
        {"<textarea>x</textarea><svg></svg><!-- c -->", true},
        {"a < b", true},
        {"<svg><a>", false},
        {"<math>", false},
        {"<textarea>", false},
        {"<title>t", false},
        {"<xmp>", false},
        {"<iframe>", false},
        {"<noembed>", false},
        {"<plaintext>", false},
        {"<style>", false},
        {"<script>", false},
        {"<select><option>o", false},
        {"<div title=\"x", false},
        {"<!-- c", false},
        {"</", false},
    };
    // The fragment is printed on failure because the rows have no names and both sides are only
    // true or false.
    for (const auto& [html, contained] : cases) EXPECT_EQ(is_self_contained_html(html), contained) << html;
}

// One question to the attribute filter, asked directly with no parsing around it; the value is
// therefore what the filter sees after any character references have been decoded.
struct FilterCase {
    const char* element;
    const char* attribute;
    const char* value;
    // True means that this check has no objection, not that the attribute reaches the output. The
    // filter keeps srcset="/a" on a p, yet the sanitiser drops it there, as the
    // srcset_not_on_other_elements row shows.
    bool keep;
};

// Covers the value rules alone. Which attributes an element may carry at all is decided elsewhere
// in the sanitiser, so a pair with no value rule, such as colspan on td, is simply kept.
TEST(FilterMarkdownAttribute, DecidesByNameAndValue) {
    // The rows come in near pairs that show where each rule ends. align ignores case but refuses
    // an empty value; "/a" is refused in the srcset of a source but not on a p; a code class needs
    // the "language-" prefix. For href, a fragment and a "//host" link have no scheme to refuse
    // and are kept, and "HTTPS:" matches in upper case.
    const FilterCase cases[] = {
        {"div", "align", "left", true},       {"div", "align", "Justify", true},   {"div", "align", "middle", false},
        {"div", "align", "", false},          {"img", "srcset", "a.png", true},    {"source", "srcset", "/a", false},
        {"p", "srcset", "/a", true},          {"a", "href", "HTTPS://x", true},    {"a", "href", "vbscript:x", false},
        {"img", "src", "data:x", false},      {"a", "href", "#top", true},         {"a", "href", "//host/x", true},
        {"q", "cite", "javascript:x", false}, {"code", "class", "language-c", true}, {"code", "class", "x", false},
        {"td", "colspan", "2", true},
    };
    for (const auto& c : cases) {
        // The streamed text rebuilds the row as, for example, "a href=vbscript:x", since a bare
        // true/false mismatch would not tell which of the rows failed.
        EXPECT_EQ(filter_markdown_attribute(c.element, c.attribute, c.value), c.keep)
            << c.element << " " << c.attribute << "=" << c.value;
    }
}

}  // namespace
}  // namespace vornalith::markdown

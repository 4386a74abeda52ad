// The writer's HTML per block kind, with the source line each block carries.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "markdown/render.h"

namespace vornalith::markdown {
namespace {

// Renders with a cancel flag that stays false, so a failed result here is a real failure and not a
// cancellation. The expectation is non-fatal because this helper returns a value, which a fatal
// gtest assertion does not allow. After a failure it returns an empty string, and since no row of
// the table below expects empty HTML, the comparison in the test fails too.
std::string write(std::string_view text) {
    // Kept local, so no case can cancel another one.
    std::atomic<bool> cancel{false};
    auto html = write_markdown_html(text, cancel);
    EXPECT_TRUE(html.ok());
    // The value is read only after ok() has been asked again, because the expectation above does
    // not stop the function.
    return html.ok() ? html.value() : std::string();
}

// One row of the table. Adding a block kind or an escaping rule means adding a row, with no new
// test body.
struct WriterCase {
    // Becomes the last part of the gtest test name through the lambda at the end of the table, so
    // it must be unique and hold only letters, digits and underscores.
    const char* name;
    // Reaches the string_view parameter of write() as a C string, so the text ends at the first
    // NUL byte and a row cannot test input after one.
    const char* markdown;
    // Compared in full, including the newline after a closing block tag. A change in whitespace
    // therefore breaks the row as surely as a changed tag.
    const char* html;
};

// Empty on purpose: it only gives TEST_P the parameter type, and no state passes between rows.
class WriterTable : public testing::TestWithParam<WriterCase> {};

// The left side is a std::string, so the comparison is by content and not by pointer. The
// sanitiser is not called here, which is why rows with raw HTML expect it back unescaped.
TEST_P(WriterTable, WritesExpectedHtml) { EXPECT_EQ(write(GetParam().markdown), GetParam().html); }

INSTANTIATE_TEST_SUITE_P(
    Blocks, WriterTable,
    testing::Values(
        WriterCase{"heading_first_line", "# Title", "<h1 data-line=\"1\">Title</h1>\n"},
        WriterCase{"setext_heading", "Title\n=====\n", "<h1 data-line=\"1\">Title</h1>\n"},
        WriterCase{"second_paragraph_line", "a\n\nb", "<p data-line=\"1\">a</p>\n<p data-line=\"3\">b</p>\n"},
        WriterCase{"crlf_same_as_lf", "a\r\n\r\nb\r\n", "<p data-line=\"1\">a</p>\n<p data-line=\"3\">b</p>\n"},
        WriterCase{"lone_cr_starts_no_line", "a\r\rb\n\nc",
                   "<p data-line=\"1\">a</p>\n<p data-line=\"1\">b</p>\n<p data-line=\"3\">c</p>\n"},
        WriterCase{"soft_and_hard_breaks", "a\nb  \nc", "<p data-line=\"1\">a\nb<br />\nc</p>\n"},
        WriterCase{"block_quote", "> q", "<blockquote data-line=\"1\"><p data-line=\"1\">q</p>\n</blockquote>\n"},
        WriterCase{"thematic_break", "a\n\n---\n", "<p data-line=\"1\">a</p>\n<hr data-line=\"3\" />\n"},
        WriterCase{"ordered_from_one", "1. a\n2. b",
                   "<ol data-line=\"1\">\n<li data-line=\"1\">a</li>\n<li data-line=\"2\">b</li>\n</ol>\n"},
        WriterCase{"ordered_from_three", "3. a", "<ol data-line=\"1\" start=\"3\">\n<li data-line=\"1\">a</li>\n</ol>\n"},
        WriterCase{"ordered_from_zero", "0. a", "<ol data-line=\"1\" start=\"0\">\n<li data-line=\"1\">a</li>\n</ol>\n"},
        WriterCase{"loose_list_has_paragraphs", "- a\n\n- b",
                   "<ul data-line=\"1\">\n<li data-line=\"1\"><p data-line=\"1\">a</p>\n</li>\n"
                   "<li data-line=\"3\"><p data-line=\"3\">b</p>\n</li>\n</ul>\n"},
        WriterCase{"task_items", "- [x] done\n- [ ] open",
                   "<ul data-line=\"1\">\n<li data-line=\"1\"><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n"
                   "<li data-line=\"2\"><input type=\"checkbox\" disabled=\"\" /> open</li>\n</ul>\n"},
        WriterCase{"loose_task_item_box_in_paragraph", "- [x] a\n\n- b",
                   "<ul data-line=\"1\">\n<li data-line=\"1\"><p data-line=\"1\"><input type=\"checkbox\" checked=\"\" disabled=\"\" /> a</p>\n</li>\n"
                   "<li data-line=\"3\"><p data-line=\"3\">b</p>\n</li>\n</ul>\n"},
        WriterCase{"code_info_first_word", "```python linenums\nx\n```",
                   "<pre data-line=\"1\"><code class=\"language-python\">x\n</code></pre>\n"},
        WriterCase{"code_info_keeps_every_character", "```objective-c++\n```",
                   "<pre data-line=\"1\"><code class=\"language-objective-c++\"></code></pre>\n"},
        WriterCase{"code_info_quote_escaped", "```a\"b\n```",
                   "<pre data-line=\"1\"><code class=\"language-a&quot;b\"></code></pre>\n"},
        WriterCase{"code_info_split_at_unicode_space", "```rust\xC2\xA0" "extra\n```",
                   "<pre data-line=\"1\"><code class=\"language-rust\"></code></pre>\n"},
        WriterCase{"indented_code_no_class", "    x <y>", "<pre data-line=\"1\"><code>x &lt;y&gt;\n</code></pre>\n"},
        WriterCase{"fence_without_info", "```\n&\n```", "<pre data-line=\"1\"><code>&amp;\n</code></pre>\n"},
        WriterCase{"table_alignment",
                   "| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |",
                   "<table data-line=\"1\">\n<thead>\n<tr><th align=\"left\">a</th><th align=\"center\">b</th>"
                   "<th align=\"right\">c</th><th>d</th></tr>\n</thead>\n<tbody>\n<tr><td align=\"left\">1</td>"
                   "<td align=\"center\">2</td><td align=\"right\">3</td><td>4</td></tr>\n</tbody>\n</table>\n"},
        WriterCase{"table_after_paragraph_lines", "intro\nmore\n| a |\n|---|\n| 1 |\n| 2 |\n\nafter",
                   "<p data-line=\"1\">intro\nmore</p>\n<table data-line=\"3\">\n<thead>\n<tr><th>a</th></tr>\n</thead>\n"
                   "<tbody>\n<tr><td>1</td></tr>\n<tr><td>2</td></tr>\n</tbody>\n</table>\n<p data-line=\"8\">after</p>\n"},
        WriterCase{"table_head_only", "x\n\n| a |\n|---|",
                   "<p data-line=\"1\">x</p>\n<table data-line=\"3\">\n<thead>\n<tr><th>a</th></tr>\n</thead>\n<tbody>\n</tbody>\n</table>\n"},
        WriterCase{"inline_marks", "*e* **s** ~d~ `c<`",
                   "<p data-line=\"1\"><em>e</em> <strong>s</strong> <del>d</del> <code>c&lt;</code></p>\n"},
        WriterCase{"text_escaping_keeps_apostrophe", "a \"b\" & 'c'", "<p data-line=\"1\">a &quot;b&quot; &amp; 'c'</p>\n"},
        WriterCase{"link_with_title", "[x](/a \"T<\")", "<p data-line=\"1\"><a href=\"/a\" title=\"T&lt;\">x</a></p>\n"},
        WriterCase{"link_destination_escaping", "[x](a\"b'c<d)",
                   "<p data-line=\"1\"><a href=\"a&quot;b&#x27;c<d\">x</a></p>\n"},
        WriterCase{"email_autolink", "<me@example.org>",
                   "<p data-line=\"1\"><a href=\"mailto:me@example.org\">me@example.org</a></p>\n"},
        WriterCase{"url_autolink", "<https://example.org/a?b>",
                   "<p data-line=\"1\"><a href=\"https://example.org/a?b\">https://example.org/a?b</a></p>\n"},
        WriterCase{"image_alt_plain_words", "![a *b* `c` ![d](x.png)\ne](y.png \"t\")",
                   "<p data-line=\"1\"><img src=\"y.png\" title=\"t\" alt=\"a b c d e\" /></p>\n"},
        WriterCase{"raw_html_block_unescaped", "<details>\n<summary>S</summary>\n\nbody\n\n</details>",
                   "<details>\n<summary>S</summary>\n<p data-line=\"4\">body</p>\n</details>\n"},
        WriterCase{"raw_script_reaches_sanitiser", "<script>alert(1)</script>", "<script>alert(1)</script>\n"},
        WriterCase{"no_autolink_extension", "see https://example.org", "<p data-line=\"1\">see https://example.org</p>\n"},
        // Without the footnote extension the definition is an ordinary link reference.
        WriterCase{"no_footnotes", "a[^1]\n\n[^1]: b", "<p data-line=\"1\">a<a href=\"b\">^1</a></p>\n"}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornalith::markdown

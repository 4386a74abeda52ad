// Whole renders: cancellation, hostile nesting and the data-line attribute surviving the sanitiser.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>

#include <cmark-gfm.h>

#include "markdown/render.h"
#include "markdown/sanitize.h"

namespace vornalith::markdown {
namespace {

Result<std::string> render(std::string_view text) {
    std::atomic<bool> cancel{false};
    return render_markdown_html(text, cancel);
}

std::size_t count(const std::string& haystack, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t i = haystack.find(needle); i != std::string::npos; i = haystack.find(needle, i + 1)) ++n;
    return n;
}

TEST(RenderMarkdown, EmptyTextIsEmptyEvenWhenCancelled) {
    std::atomic<bool> cancel{true};
    auto html = render_markdown_html("", cancel);
    ASSERT_TRUE(html.ok());
    EXPECT_EQ(html.value(), "");
}

TEST(RenderMarkdown, CancelledFlagStopsTheRender) {
    std::atomic<bool> cancel{true};
    auto html = render_markdown_html("# a", cancel);
    ASSERT_FALSE(html.ok());
    EXPECT_EQ(html.error(), "Cancelled");
}

TEST(RenderMarkdown, DataLineSurvivesOnEveryBlockAndRawElement) {
    auto html = render("# h\n\n<div data-line=\"9\" onclick=\"x\">d</div>\n\n- a\n");
    ASSERT_TRUE(html.ok());
    EXPECT_EQ(html.value(),
              "<h1 data-line=\"1\">h</h1>\n<div data-line=\"9\">d</div>\n<ul data-line=\"5\">\n<li data-line=\"5\">a</li>\n</ul>\n");
}

TEST(RenderMarkdown, RawScriptDisappearsWithItsContent) {
    auto html = render("before\n\n<script>alert(1)</script>\n\nafter <script>alert(2)</script>");
    ASSERT_TRUE(html.ok());
    EXPECT_EQ(html.value(), "<p data-line=\"1\">before</p>\n\n<p data-line=\"5\">after </p>\n");
}

TEST(RenderMarkdown, FiveMebibytesOfQuoteMarksRenderWithANestingCap) {
    const std::string text(kPreviewTextLimit, '>');
    auto html = render(text);
    ASSERT_TRUE(html.ok());
    EXPECT_EQ(count(html.value(), "<blockquote"), kMaxNesting);
    EXPECT_EQ(count(html.value(), "</blockquote>"), kMaxNesting);
}

TEST(RenderMarkdown, DeepRawHtmlIsShownAsTextPastTheCap) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<div>";
    text += "x";
    auto html = render(text);
    ASSERT_TRUE(html.ok());
    EXPECT_LE(count(html.value(), "<div>"), kMaxNesting);
    EXPECT_NE(html.value().find("&lt;div&gt;"), std::string::npos);
}

TEST(RenderMarkdown, DeepInlineNestingIsFlattened) {
    const std::string text = std::string(200000, '*') + "a" + std::string(200000, '*') + "\n\n" +
                             std::string(100000, '[') + "a" + std::string(100000, ']') + "(x)";
    auto html = render(text);
    ASSERT_TRUE(html.ok());
    EXPECT_LE(count(html.value(), "<strong>") + count(html.value(), "<em>"), kMaxNesting);
}

// Whether the parser reads a line holding only `element` as an HTML block that runs on to the element's
// end tag, past blank lines (newer CommonMark does so for textarea, as for script, pre and style).
bool parser_runs_block_to_end_tag(const std::string& element) {
    const std::string text = element + "\n\nx\n";
    cmark_node* document = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
    const bool runs_on = cmark_node_next(cmark_node_first_child(document)) == nullptr;
    cmark_node_free(document);
    return runs_on;
}

// A raw element left open ends with its HTML block, or with the paragraph, heading or cell that holds
// it inline: what follows still renders as Markdown. Where the parser's block itself runs on to the
// element's end tag, the rest of the note is that block's text, and it must stay text; past the end
// tag, Markdown renders again.
TEST(RenderMarkdown, RawElementLeftOpenDoesNotTakeTheRestOfTheNote) {
    const std::string rest = "\n\n# after\n\n*emph*\n";
    const std::string rendered_rest = ">after</h1>\n<p data-line=\"LINE\"><em>emph</em></p>\n";
    for (const std::string element : {"<svg>", "<math>", "<textarea>", "<title>", "<xmp>", "<iframe>", "<noembed>",
                                      "<plaintext>", "<select>", "<div title=\"x", "<div><!-- c"}) {
        const bool block_runs_on = parser_runs_block_to_end_tag(element);
        const std::string as_block = "before\n\n" + element + rest;
        const std::string end_tag = "</" + element.substr(1, element.find_first_of(" >") - 1) + ">";
        for (const std::string& text : {as_block, "before " + element + " x" + rest,
                                        "before\n\n" + element + "\n\nin\n\n" + end_tag + rest}) {
            auto html = render(text);
            EXPECT_TRUE(html.ok()) << text;
            if (!html.ok()) continue;
            const std::string out = std::regex_replace(html.value(), std::regex("data-line=\"\\d+\""), "data-line=\"LINE\"");
            EXPECT_EQ(out.rfind("<p data-line=\"LINE\">before", 0), 0u) << text << "\n" << out;
            if (text == as_block && block_runs_on) {
                EXPECT_EQ(out.find("<h1"), std::string::npos) << text << "\n" << out;
                EXPECT_EQ(out.find("<em>"), std::string::npos) << text << "\n" << out;
                EXPECT_NE(out.find("# after"), std::string::npos) << text << "\n" << out;
                EXPECT_EQ(out.find(element), std::string::npos) << text << "\n" << out;
            } else {
                EXPECT_NE(out.find(rendered_rest), std::string::npos) << text << "\n" << out;
            }
        }
    }
    auto cell = render("| a | b |\n|---|---|\n| <textarea> x | *y* |\n\nz");
    ASSERT_TRUE(cell.ok());
    EXPECT_NE(cell.value().find("<td><em>y</em></td>"), std::string::npos) << cell.value();
    EXPECT_NE(cell.value().find("<p data-line=\"5\">z</p>"), std::string::npos) << cell.value();
}

// Inline tags of one paragraph are judged together, and an element that spans blocks is kept open.
TEST(RenderMarkdown, RawElementsClosedInTheirBlockStayWhole) {
    auto inline_svg = render("a <svg><text>hidden</text></svg> b\n\nc");
    ASSERT_TRUE(inline_svg.ok());
    EXPECT_EQ(inline_svg.value(), "<p data-line=\"1\">a  b</p>\n<p data-line=\"3\">c</p>\n");
    auto details = render("<details>\n<summary>s</summary>\n\ntext *e*\n\n</details>\n\nafter");
    ASSERT_TRUE(details.ok());
    EXPECT_EQ(details.value(),
              "<details>\n<summary>s</summary>\n<p data-line=\"4\">text <em>e</em></p>\n</details>\n"
              "<p data-line=\"8\">after</p>\n");
}

// The table extension's work (a row costs the square of its cells, a short row is padded to the
// table's columns) is bounded for the whole note: tables are read in document order while the budget
// lasts, and a stretch of lines whose tables would pass it shows as its text.
TEST(RenderMarkdown, TableWorkIsBoundedForTheWholeNote) {
    const auto row = [](std::size_t cells, const char* cell) {
        std::string line;
        for (std::size_t i = 0; i < cells; ++i) line.append("|").append(cell);
        return line + "|\n";
    };
    const auto table = [&](std::size_t columns, std::size_t body_rows) {
        std::string text = row(columns, "h") + row(columns, "-");
        for (std::size_t i = 0; i < body_rows; ++i) text += row(columns, "b");
        return text;
    };

    // Wide tables render as tables; 50,000 columns do not, and the escaped delimiter row reads as written.
    auto wide = render(table(129, 1) + "\n" + table(1000, 1) + "\n" + table(50000, 1));
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(count(wide.value(), "<table"), 2u);
    EXPECT_EQ(count(wide.value(), "<th>"), 1129u);
    EXPECT_EQ(count(wide.value(), "<td>"), 1129u);
    EXPECT_NE(wide.value().find("<p data-line=\"9\">" + row(50000, "h") + row(50000, "-") + row(50000, "b").substr(0, 10)),
              std::string::npos);

    // Many wide tables: the first ones while the budget lasts, the rest as text.
    const std::size_t rows = 10;
    const std::uint64_t per_table = rows * 1000 * 1000;
    const std::size_t fitting = kTableWorkBudget / per_table;
    std::string many;
    for (std::size_t i = 0; i < fitting + 3; ++i) many += table(1000, rows - 2) + "\n";
    auto budget = render(many);
    ASSERT_TRUE(budget.ok());
    EXPECT_EQ(count(budget.value(), "<table"), fitting);
    EXPECT_EQ(budget.value().rfind("<table"), budget.value().rfind("<table data-line=\"" + std::to_string((fitting - 1) * (rows + 1) + 1)));
    EXPECT_NE(budget.value().find("<p data-line=\"" + std::to_string(fitting * (rows + 1) + 1) + "\">" + row(1000, "h")),
              std::string::npos);

    // A wide head over many short lines would pad each to its columns; a few short rows are padded as before.
    std::string padded = row(100, "h") + row(100, "-");
    for (int i = 0; i < 20000; ++i) padded += "a\n";
    auto pad = render(padded + "\n|a|b|c|\n|-|-|-|\n|x|\n");
    ASSERT_TRUE(pad.ok());
    EXPECT_EQ(count(pad.value(), "<table"), 1u);
    EXPECT_NE(pad.value().find("<td>x</td><td></td><td></td>"), std::string::npos);

    // A wide row makes its table's stretch text; a table past a blank line is untouched.
    auto wide_row = render("|a|b|\n|-|-|\n" + row(50000, "x") + "\n|c|\n|-|\n");
    ASSERT_TRUE(wide_row.ok());
    EXPECT_EQ(count(wide_row.value(), "<table"), 1u);
    EXPECT_NE(wide_row.value().find("<p data-line=\"1\">|a|b|\n|-|-|\n|x|x|"), std::string::npos);

    // Delimiter rows in code keep their text.
    auto code = render("```\n|-|-|\n" + row(50000, "x") + "```\n\n|a|\n|-|\n");
    ASSERT_TRUE(code.ok());
    EXPECT_NE(code.value().find("<code>|-|-|\n|x|"), std::string::npos);
    EXPECT_EQ(count(code.value(), "<table"), 1u);
}

// Text without raw HTML is written in its final form directly; it must be byte for byte what the
// sanitiser makes of the writer's HTML.
TEST(RenderMarkdown, FinalFormEqualsTheSanitisedForm) {
    const char* const texts[] = {
        "# h *e* **s** ~d~ `c`\n\npara\nsoft  \nhard\n\n---\n",
        "[a](https://x \"t\\\"q\") [b](javascript:alert(1)) [c](<a b>) [d](x'y\"z&w) <https://x/?a&b> <m@x.org>",
        "![a \"q\" & <b> ![n](x.png)](data:image/png;base64,AA \"t\") ![x](y.png)",
        "[t](x \"line\r\nbreak\") [u](y 'cr\rtitle')",
        "```a&<b>\"\n<x>&\n```\n\n    indented <y>\n",
        "| a | b |\n|:-:|--:|\n| `|` | **x** |\n\n- [x] t\n- [ ] u\n\n1. a\n\n   b\n7. c\n",
        "&amp; &lt;tag&gt; &quot; &#x27; &copy; \xC3\xA9 \xF0\x9F\x98\x80",
        "a\r\nb\rc\r\n\r\n> q\r\n",
        "a\tb\fc",
        // Character references and raw bytes that an HTML parser replaces, in text and in URLs.
        "[a](&#1;javascript:alert(1)) [b](&#x7F;y) &#1;&#xFFFE; `&#11;` ![c](&#x85;x.png \"&#1;\")",
        "raw \x01 \x0B \x7F \xC2\x85 \xEF\xBF\xBE \xF0\x9F\xBF\xBF text",
    };
    std::atomic<bool> cancel{false};
    for (const char* text : texts) {
        auto final_form = render_markdown_html(text, cancel);
        auto writer_form = write_markdown_html(text, cancel);
        EXPECT_TRUE(final_form.ok() && writer_form.ok()) << text;
        if (!final_form.ok() || !writer_form.ok()) continue;
        EXPECT_EQ(final_form.value(), sanitize_markdown_html(writer_form.value())) << text;
    }
    const std::string deep = std::string(300, '>') + " x\n\n" + std::string(600, '*') + "a" + std::string(600, '*');
    EXPECT_EQ(render_markdown_html(deep, cancel).value(), sanitize_markdown_html(write_markdown_html(deep, cancel).value()));
}

}  // namespace
}  // namespace vornalith::markdown

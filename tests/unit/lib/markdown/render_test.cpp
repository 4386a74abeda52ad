// Whole renders: cancellation, hostile nesting and the data-line attribute surviving the sanitiser.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "markdown/render.h"

namespace vornalith::markdown {
namespace {

Outcome<std::string> render(std::string_view text) {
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

}  // namespace
}  // namespace vornalith::markdown

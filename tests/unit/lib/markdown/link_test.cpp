// Which link targets may be opened, what the confirmation shows, and the refusals' messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fixture.h"
#include "markdown/link.h"

namespace vornalith::markdown {
namespace {

using testing_support::TempFolder;
using Kind = MarkdownLinkTarget::Kind;

// A web link gets its scheme and host in lower case, an empty path turned into "/", blanks around
// it trimmed and blanks inside path or query written as %20. A link starting with "//" has no page
// to take a scheme from, so it becomes https. The mailto row comes back unchanged: its %20 and %0A
// are neither decoded nor escaped a second time.
TEST(ClassifyMarkdownLink, WebAndMailLinksAreNormalised) {
    // The non-ASCII host is split into two literals because a hex escape takes every hex digit
    // after it: without the break, the "c" of "cher" would join \xBC.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTPS://Example.COM", "https://example.com/"},
        {"https://example.com/a b?q=1 2#f", "https://example.com/a%20b?q=1%202#f"},
        {"//example.com/x", "https://example.com/x"},
        {"  http://example.com/  ", "http://example.com/"},
        {"https://b\xC3\xBC" "cher.de/", "https://xn--bcher-kva.de/"},
        {"mailto:someone@example.org?subject=Hi%20there&body=a%0Ab", "mailto:someone@example.org?subject=Hi%20there&body=a%0Ab"},
    };
    for (const auto& [href, shown] : cases) {
        auto target = classify_markdown_link(href);
        // The streamed error() is evaluated only when the expectation fails, so it is never asked
        // of a successful result.
        EXPECT_TRUE(target.ok()) << href << ": " << target.error();
        // value() needs a successful result; skipping the row lets the remaining rows still
        // report.
        if (!target.ok()) continue;
        EXPECT_EQ(target.value().kind, Kind::Url) << href;
        EXPECT_EQ(target.value().text, shown) << href;
    }
}

// Several rows break two rules and so pin the order of the checks: "java\tscript:" is refused for
// its tab before its scheme is looked at. The direction override is found both as raw bytes and as
// %E2%80%AE, so the check also has to see the decoded form.
TEST(ClassifyMarkdownLink, RefusesWithOneMessagePerRule) {
    // With "a/" in front and ".md" behind, the link has 2 + (limit - 4) + 3 bytes, which is limit
    // + 1: the shortest length that must be refused.
    const std::string longest(kLinkLengthLimit - 4, 'a');
    // The first member is a std::string because one row is built by concatenation; a plain pointer
    // into that temporary would dangle once the table is built.
    const std::pair<std::string, const char*> cases[] = {
        {"", "Markdown link is empty or too long."},
        {"a/" + longest + ".md", "Markdown link is empty or too long."},
        {"https://x/\xE2\x80\xAE" "fdp.sh", "Markdown link contains unsafe display characters."},
        {"a\xE2\x80\x8E.md", "Markdown link contains unsafe display characters."},
        {"java\tscript:alert(1)", "Markdown link contains unsafe display characters."},
        {"https://x/invoice%E2%80%AEfdp.sh", "Markdown link contains unsafe display characters."},
        {"javascript:alert(1)", "This Markdown link type is not supported."},
        {"file:///etc/passwd", "This Markdown link type is not supported."},
        {"ftp://example.com/", "This Markdown link type is not supported."},
        {"tel:+123", "This Markdown link type is not supported."},
        {"data:text/html,x", "This Markdown link type is not supported."},
        {"vscode://x", "This Markdown link type is not supported."},
        {"https://", "Markdown link URL is invalid."},
        {"http://exa mple.com/", "Markdown link URL is invalid."},
        {"http://[::1", "Markdown link URL is invalid."},
    };
    for (const auto& [href, message] : cases) {
        auto target = classify_markdown_link(href);
        EXPECT_FALSE(target.ok()) << href;
        if (target.ok()) continue;
        EXPECT_EQ(target.error(), message) << href;
    }
}

TEST(ClassifyMarkdownLink, LengthLimitIsInclusive) {
    const std::string at_limit = "https://example.com/" + std::string(kLinkLengthLimit - 20, 'a');
    // Guards the hand-counted 20: if the prefix is edited, this stops the test before the two
    // boundary checks lose their meaning.
    ASSERT_EQ(at_limit.size(), kLinkLengthLimit);
    EXPECT_TRUE(classify_markdown_link(at_limit).ok());
    EXPECT_FALSE(classify_markdown_link(at_limit + "a").ok());
}

// Nothing is decoded, split or checked on disk at this stage: fragment, backslash and %20 stay in
// the text, and resolve_relative_markdown_link deals with them once the document is known.
TEST(ClassifyMarkdownLink, RelativeReferencesWaitForTheDocument) {
    for (const char* href : {"other.md", "sub/x.md#top", "..\\up.md", "a%20b.md"}) {
        auto target = classify_markdown_link(href);
        EXPECT_TRUE(target.ok()) << href;
        if (!target.ok()) continue;
        EXPECT_EQ(target.value().kind, Kind::Relative) << href;
        EXPECT_EQ(target.value().text, href);
    }
}

// googletest builds a new fixture object for each test, so every test starts with its own folder
// and may delete or replace files in it. The expected paths show that links resolve against docs.
class RelativeLinkTest : public testing::Test {
protected:
    void SetUp() override {
        folder.write("docs/other.md", "o");
        folder.write("docs/sub/deep.md", "d");
        folder.write("docs/a b.md", "blank");
        folder.write("docs/run.sh", "echo");
        folder.write("docs/app.desktop", "[Desktop Entry]");
        // The name looks like plain text; only the "#!" at the start of the content marks it as a
        // script. tool.md below is the reverse, with harmless name and content but the execute bit
        // set.
        folder.write("docs/script.txt", "#!/bin/sh\n");
        folder.write("docs/tool.md", "x");
        ::chmod(folder.path("docs/tool.md").c_str(), 0755);
        // Has to exist, so that "../outside.md" is refused for its place and not because it is
        // missing.
        folder.write("outside.md", "out");
        std::filesystem::create_directories(folder.path("docs/folder"));
        // Points at a file that may itself be opened, so the refusal of link.md can come only from
        // its being a symlink.
        folder.link("docs/link.md", "other.md");
    }

    // Resolves symlinks in the temporary folder's own path too, so the comparison holds where that
    // folder is reached through one. canonical throws if the file does not exist.
    std::string canonical(const std::string& relative) const {
        return std::filesystem::canonical(folder.path(relative)).string();
    }

    TempFolder folder;
};

// Query and fragment are cut off, %20 is decoded and a backslash counts as a separator. ".." is
// accepted as long as the result stays inside docs, as in "sub/../other.md".
TEST_F(RelativeLinkTest, OpensRegularFilesBesideTheDocument) {
    const std::pair<const char*, const char*> cases[] = {
        {"other.md", "docs/other.md"},       {"sub/deep.md", "docs/sub/deep.md"}, {"a%20b.md", "docs/a b.md"},
        {"sub\\deep.md", "docs/sub/deep.md"}, {"other.md#part", "docs/other.md"},  {"other.md?x=1", "docs/other.md"},
        {"sub/../other.md", "docs/other.md"},
    };
    for (const auto& [href, file] : cases) {
        auto path = resolve_relative_markdown_link(folder.document(), href);
        EXPECT_TRUE(path.ok()) << href << ": " << path.error();
        if (!path.ok()) continue;
        EXPECT_EQ(path.value(), canonical(file)) << href;
    }
}

// The path is judged after decoding: "%2Fetc%2Fpasswd" turns into a rooted path, %FF into a byte
// that is not valid UTF-8, and %00 into a NUL that would otherwise hide the real ending. "#only"
// has nothing left once its fragment is cut.
TEST_F(RelativeLinkTest, RefusesWithOneMessagePerRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"#only", "The relative Markdown link is empty."},
        {"%FF.md", "The relative Markdown link has invalid encoding."},
        {"x.sh%00.txt", "Markdown link contains unsafe display characters."},
        {"invoice%E2%80%AEfdp.sh", "Markdown link contains unsafe display characters."},
        {"%2Fetc%2Fpasswd", "Markdown file links must be relative to the current document."},
        {"\\etc\\passwd", "Markdown file links must be relative to the current document."},
        {"folder", "Markdown links may open only regular, non-symlink files."},
        {"link.md", "Markdown links may open only regular, non-symlink files."},
        {"../outside.md", "Markdown file links may not leave the document's folder."},
        {"run.sh", "Markdown links may not open programs, launchers or scripts."},
        {"app.desktop", "Markdown links may not open programs, launchers or scripts."},
        {"script.txt", "Markdown links may not open programs, launchers or scripts."},
        {"tool.md", "Markdown links may not open programs, launchers or scripts."},
        {"gone.md", "Cannot inspect linked file: No such file or directory"},
    };
    for (const auto& [href, message] : cases) {
        auto path = resolve_relative_markdown_link(folder.document(), href);
        EXPECT_FALSE(path.ok()) << href;
        if (path.ok()) continue;
        EXPECT_EQ(path.error(), message) << href;
    }
}

// One resolved path is checked against four successive states of the same name on disk, so the
// steps build on each other and cannot be reordered.
TEST_F(RelativeLinkTest, RevalidationNoticesASwap) {
    auto path = resolve_relative_markdown_link(folder.document(), "other.md");
    ASSERT_TRUE(path.ok());
    // An empty optional means no objection; otherwise it holds the message.
    EXPECT_FALSE(revalidate_linked_file(path.value()).has_value());

    // The name must be free before a link can be created under it.
    std::filesystem::remove(folder.path("docs/other.md"));
    folder.link("docs/other.md", "../outside.md");
    // An empty optional never equals a string, so this also fails if no objection is raised.
    EXPECT_EQ(revalidate_linked_file(path.value()), "The linked file changed before it could be opened.");

    std::filesystem::remove(folder.path("docs/other.md"));
    EXPECT_EQ(revalidate_linked_file(path.value()), "Cannot revalidate linked file: No such file or directory");

    // A regular file stands at the path again, yet its new content is a script: revalidation
    // repeats the program check and does not rely on the result from resolving.
    folder.write("docs/other.md", "#!/bin/sh\n");
    EXPECT_EQ(revalidate_linked_file(path.value()), "Markdown links may not open programs, launchers or scripts.");
}

}  // namespace
}  // namespace vornalith::markdown

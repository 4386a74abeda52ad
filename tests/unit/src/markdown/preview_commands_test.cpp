// The preview's four commands through the command table, on a headless application with a private home.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "markdown/preview_state.h"
#include "unit/support/command_fixture.h"

using namespace vornalith;
using namespace vornalith::testing;

namespace {

// Answers the confirmation as told, after running an optional action (a file swapped while the
// dialog is open), and remembers what it was asked.
class ScriptedDialogs : public DialogService {
public:
    std::optional<std::filesystem::path> pick_file(std::string_view, const OpenDialogOptions&) override { return {}; }
    std::optional<std::filesystem::path> pick_save_file(std::string_view, const SaveDialogOptions&) override { return {}; }
    std::optional<std::filesystem::path> pick_folder(std::string_view, const OpenDialogOptions&) override { return {}; }
    // The question is recorded before the action runs, and the action runs before the answer is
    // given. A change made by while_open therefore falls between the check of the link and its
    // opening.
    bool confirm(std::string_view window, const ConfirmOptions& options) override {
        asked.push_back(options);
        windows.emplace_back(window);
        if (while_open) while_open();
        return accept;
    }
    bool accept = true;
    std::function<void()> while_open;
    std::vector<ConfirmOptions> asked;
    std::vector<std::string> windows;
};

class PreviewCommandTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        dialogs_ = std::make_shared<ScriptedDialogs>();
        // The fixture keeps its own pointer to the dialogs, so a test can still set the answer and
        // read the questions after handing them over.
        app_->set_dialogs(dialogs_);
        // With the state at hand, a test can begin a render directly and hold it as running for as
        // long as it needs, without a second thread.
        state_ = app_->states().try_get<MarkdownPreviewState>();
        ASSERT_TRUE(state_);
    }
    // A successful answer carries the HTML as bytes in data(), while an error sits in value(),
    // which is what the failure message prints.
    std::string render(const std::string& content, const std::string& window = "main") {
        auto answer = invoke("render_markdown_preview", {{"content", content}}, window);
        EXPECT_TRUE(answer.ok) << answer.outcome.value().dump();
        return std::string(answer.outcome.data().view());
    }
    // The window is given apart from the grant, so that a test can present one window's grant from
    // another window.
    HeadlessApp::Answer asset(const GrantSnapshot& grant, const std::string& reference, const std::string& window = "main") {
        return invoke("read_markdown_preview_asset", args(grant, {{"resourcePath", reference}}), window);
    }
    std::filesystem::path projects() const { return home_.home() / "projects"; }

    std::shared_ptr<ScriptedDialogs> dialogs_;
    std::shared_ptr<MarkdownPreviewState> state_;
};

TEST_F(PreviewCommandTest, RendersRawHtmlBytesAndEmptyForEmpty) {
    // The script block is dropped, and the heading carries the number of its source line.
    EXPECT_EQ(render("# Title\n\n<script>x</script>"), "<h1 data-line=\"1\">Title</h1>\n\n");
    EXPECT_EQ(render(""), "");
    // The command has to remove its own entry when it ends, for empty text too.
    EXPECT_FALSE(state_->is_running("main"));
}

TEST_F(PreviewCommandTest, TextLimitIsFiveMebibytesOfUtf8) {
    // The limit is inclusive: 5 * 1024 * 1024 = 5,242,880 bytes pass and one more is refused.
    EXPECT_FALSE(render(std::string(5 * 1024 * 1024, 'a')).empty());
    EXPECT_EQ(error_of("render_markdown_preview", {{"content", std::string(5 * 1024 * 1024 + 1, 'a')}}),
              "Markdown preview is limited to 5 MB");
    std::string two_byte;
    // These 3,000,000 characters are below the limit as a count but take 6,000,000 bytes in UTF-8,
    // so the limit has to count bytes.
    for (int i = 0; i < 3000000; ++i) two_byte += "\xC3\xA9";
    EXPECT_EQ(error_of("render_markdown_preview", {{"content", two_byte}}), "Markdown preview is limited to 5 MB");
}

TEST_F(PreviewCommandTest, OverLimitRequestCancelsTheWindowsRunningRender) {
    // This stands for a render of older text. The refused request renders nothing itself, but the
    // older result is out of date all the same and has to be stopped.
    const auto running = state_->begin("main");
    error_of("render_markdown_preview", {{"content", std::string(5 * 1024 * 1024 + 1, 'a')}});
    EXPECT_TRUE(running.cancel->load());
    EXPECT_FALSE(state_->is_running("main"));
}

TEST(MarkdownPreviewState, NewerRenderCancelsOlderAndKeepsItsEntry) {
    MarkdownPreviewState state;
    const auto first = state.begin("main");
    // A window has one entry, so beginning again raises the cancel flag of the first render and
    // puts the second in its place.
    const auto second = state.begin("main");
    EXPECT_TRUE(first.cancel->load());
    EXPECT_FALSE(second.cancel->load());
    // The number is how finish tells two renders of one window apart; with equal numbers the older
    // one could remove the newer one's entry.
    EXPECT_NE(first.number, second.number);
    state.finish("main", first.number);  // the slow, replaced render ends last
    EXPECT_TRUE(state.is_running("main"));
    state.finish("main", second.number);
    EXPECT_FALSE(state.is_running("main"));
}

TEST(MarkdownPreviewState, CancelActsOnTheCallingWindowOnly) {
    MarkdownPreviewState state;
    state.cancel("main");  // nothing running: nothing changes
    const auto main = state.begin("main");
    const auto other = state.begin("second");
    // Both windows have a render running, so a cancel that ignored the window name would show in
    // the flag of "main".
    state.cancel("second");
    EXPECT_FALSE(main.cancel->load());
    EXPECT_TRUE(other.cancel->load());
    EXPECT_TRUE(state.is_running("main"));
}

TEST_F(PreviewCommandTest, CancelCommandAnswersNullAndStopsTheRender) {
    const auto running = state_->begin("main");
    EXPECT_TRUE(value_of("cancel_markdown_preview").is_null());
    EXPECT_TRUE(running.cancel->load());
    // The render is already cancelled, and a further cancel still answers null instead of an
    // error.
    EXPECT_TRUE(value_of("cancel_markdown_preview").is_null());
}

TEST_F(PreviewCommandTest, ImagesNeedTheWindowsGrantAndShareOneBudgetPerRender) {
    const auto grant = local("notes.md", "![a](a.png)");
    home_.write_file("projects/a.png", "PNG");
    for (int i = 0; i < 99; ++i) home_.write_file("projects/many/" + std::to_string(i) + ".gif", "g");
    // The query is cut off before the file is looked up, so this serves a.png and uses the first
    // of the 100 places.
    auto served = asset(grant, "a.png?v=1");
    ASSERT_TRUE(served.ok) << served.outcome.value().dump();
    EXPECT_EQ(served.outcome.data(), "PNG");
    // These 99 images fill the budget: 1 + 99 = 100. The next one is refused although its file
    // exists and the grant is valid.
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(asset(grant, "many/" + std::to_string(i) + ".gif").ok);
    home_.write_file("projects/b.png", "B");
    EXPECT_EQ(asset(grant, "b.png").outcome.value(), "Markdown preview loads at most 100 images at a time.");

    render("![a](a.png)");  // a new render: a new budget
    EXPECT_TRUE(asset(grant, "b.png").ok);

    // The grant was given to "main", so knowing its identifier and generation is not enough for
    // another window.
    app_->add_window("second");
    EXPECT_FALSE(asset(grant, "a.png", "second").ok);
    // A generation other than the current one is refused, even with the right identifier and
    // window.
    EXPECT_FALSE(invoke("read_markdown_preview_asset",
                        {{"documentId", grant.document_id}, {"documentGeneration", grant.generation + 1}, {"resourcePath", "a.png"}})
                     .ok);
    // The file type is refused here, which keeps the command from serving other documents as if
    // they were images.
    EXPECT_EQ(asset(grant, "../notes.md").outcome.value(), "Markdown preview only loads supported image files");
}

TEST_F(PreviewCommandTest, WebLinkIsConfirmedThenOpenedNormalised) {
    // Scheme and host become lower case and the space becomes %20. The question shows the same
    // normalised text that is opened, so the user confirms the real destination.
    EXPECT_TRUE(value_of("open_markdown_link", {{"href", "HTTPS://Example.COM/a b"}}).is_null());
    ASSERT_EQ(dialogs_->asked.size(), 1u);
    const auto& question = dialogs_->asked[0];
    EXPECT_EQ(question.title, "Open Markdown link");
    EXPECT_EQ(question.message, "Open this destination outside Vornalith?\n\nhttps://example.com/a%20b");
    EXPECT_EQ(question.accept_label, "Open");
    EXPECT_EQ(question.cancel_label, "Cancel");
    EXPECT_TRUE(question.warning);
    EXPECT_EQ(dialogs_->windows[0], "main");
    EXPECT_EQ(app_->opened, std::vector<std::string>{"https://example.com/a%20b"});
}

TEST_F(PreviewCommandTest, DecliningOpensNothing) {
    dialogs_->accept = false;
    // Declining is an ordinary outcome: the command answers null as it does after opening, not an
    // error.
    EXPECT_TRUE(value_of("open_markdown_link", {{"href", "mailto:a@example.org"}}).is_null());
    EXPECT_EQ(dialogs_->asked.size(), 1u);
    EXPECT_TRUE(app_->opened.empty());
}

TEST_F(PreviewCommandTest, RefusedLinksNeverReachTheDialog) {
    // Three refusals: a scheme that is not supported, a relative link without any document, and a
    // document identifier that comes without its generation.
    EXPECT_EQ(error_of("open_markdown_link", {{"href", "javascript:alert(1)"}}), "This Markdown link type is not supported.");
    EXPECT_EQ(error_of("open_markdown_link", {{"href", "other.md"}}), "Save the Markdown file before opening a relative link.");
    EXPECT_EQ(error_of("open_markdown_link", {{"href", "other.md"}, {"documentId", "x"}}),
              "Markdown document authorization is missing.");
    EXPECT_TRUE(dialogs_->asked.empty());
}

TEST_F(PreviewCommandTest, RelativeFileOpensItsCanonicalPath) {
    const auto grant = local("notes.md");
    home_.write_file("projects/sub/other.md", "o");
    // The backslash counts as a folder separator and the fragment is cut off, so the link leads to
    // sub/other.md.
    EXPECT_TRUE(value_of("open_markdown_link", args(grant, {{"href", "sub\\other.md#top"}})).is_null());
    // The home itself may be reached through a symbolic link, so the expected path has to be
    // resolved in the same way.
    const auto path = std::filesystem::canonical(projects() / "sub" / "other.md").string();
    EXPECT_EQ(dialogs_->asked.at(0).message, "Open this destination outside Vornalith?\n\n" + path);
    EXPECT_EQ(app_->opened, std::vector<std::string>{path});
}

TEST_F(PreviewCommandTest, FileSwappedWhileTheDialogIsOpenIsNotOpened) {
    const auto grant = local("notes.md");
    home_.write_file("projects/other.md", "o");
    home_.write_file("secret.md", "s");
    // The swap keeps the name and changes what it leads to: a file outside the document's folder.
    // The path as text stays equal, so the command has to look at the file again after the user
    // has agreed.
    dialogs_->while_open = [this] {
        std::filesystem::remove(projects() / "other.md");
        std::filesystem::create_symlink(home_.home() / "secret.md", projects() / "other.md");
    };
    EXPECT_EQ(error_of("open_markdown_link", args(grant, {{"href", "other.md"}})),
              "The linked file changed before it could be opened.");
    EXPECT_TRUE(app_->opened.empty());
}

}  // namespace

// Saves that must be refused or that fail: each answers one sentence, writes nothing wrong, and
// leaves the text unsaved so the page can try again.
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "unit/support/autosave_harness.h"
#include "storage/settings.h"

namespace vornalith::testing {
namespace {

class BadInputTest : public AutosaveTest {
protected:
    // An untitled buffer saved as a jotta: its document identifier.
    std::string saved_jotta(const std::string& text) {
        activate_untitled();
        type(text);
        auto answer = invoke("save_untitled_jotta", {{"content", text}, {"languageHint", "text"}});
        EXPECT_TRUE(answer.ok) << answer.outcome.value().dump();
        return answer.outcome.value().value("documentId", "");
    }
    std::string write_error(const Json& args, const std::string& window = "main") {
        auto answer = invoke("write_file_content", args, window);
        EXPECT_FALSE(answer.ok);
        return answer.outcome.value().dump();
    }
};

TEST_F(BadInputTest, RefusedDocumentsAnswerTheirSentenceAndKeepTheFile) {
    const std::string id = saved_jotta("kept");
    ASSERT_EQ(jottas().size(), 1u);
    const auto path = jottas()[0];
    app_->add_window("other");

    EXPECT_EQ(write_error({{"documentId", id}, {"documentGeneration", 1}, {"content", "x"}}, "other"),
              "\"Document authorization is invalid or expired.\"");
    EXPECT_EQ(write_error({{"documentId", id}, {"documentGeneration", 1}, {"content", "x"}, {"encoding", "UTF-8"}}),
              "\"Unsupported character encoding: UTF-8\"");

    const auto renamed = notes() / "renamed.txt";
    std::filesystem::rename(path, renamed);
    ASSERT_TRUE(documents_->rebind_grant_after_rename("main", id, 1, renamed).ok());
    EXPECT_EQ(write_error({{"documentId", id}, {"documentGeneration", 1}, {"content", "x"}}),
              "\"Document authorization is invalid or expired.\"");
    EXPECT_EQ(read(renamed), "kept");
}

TEST_F(BadInputTest, AJottaOutsideTheNotesFolderIsNotWritten) {
    const std::string id = saved_jotta("first");
    const auto path = jottas()[0];
    std::filesystem::create_directories(home_.home() / "OtherNotes");
    ASSERT_FALSE(write_setting(*storage_, setting_keys::kNotesRoot, (home_.home() / "OtherNotes").string()));

    EXPECT_EQ(write_error({{"documentId", id}, {"documentGeneration", 1}, {"content", "x"}}),
              "\"Managed document escaped the authorized notes root.\"");
    // The autosave of the same jotta fails the same way, and the failure is kept for the page.
    type("second");
    run_worker_for(2000ms);
    ASSERT_EQ(page_answers().size(), 1u);
    EXPECT_EQ(page_answers()[0].outcome.value(), "Managed document escaped the authorized notes root.");
    EXPECT_TRUE(registry_->entry("main")->dirty());
    EXPECT_EQ(read(path), "first");
}

TEST_F(BadInputTest, UnparsableFormatsLeaveTheEntryAsItWas) {
    activate_untitled();
    auto answer = invoke("autosave_activate_untitled", {{"languageHint", "auto"}, {"eol", "LF"}, {"encoding", "utf-8"}},
                         "fresh");
    EXPECT_EQ(answer.outcome.value(), "Unsupported line ending: LF");
    EXPECT_FALSE(registry_->entry("fresh"));
    answer = invoke("autosave_set_eol", {{"eol", "cr"}, {"generation", 4}});
    EXPECT_EQ(answer.outcome.value(), "Unsupported line ending: cr");
    EXPECT_EQ(registry_->entry("main")->latest_generation, 0u);
}

// The notes folder on a small tmpfs, so that a write runs out of space. The tmpfs is mounted in a
// mount namespace of the test process's own, with nothing propagated back: the rest of the machine
// never sees it, and it goes with the process however that ends.
class FullDiskTest : public BadInputTest {
protected:
    void SetUp() override {
        // Before the fixture starts a thread: a thread stays in the namespace it was started in.
        const bool private_mounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        BadInputTest::SetUp();
        if (!private_mounts) GTEST_SKIP() << "cannot make a mount namespace here (needs root)";
        std::filesystem::create_directories(notes());
        ASSERT_EQ(::mount("tmpfs", notes().c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(notes().c_str());
    }
    bool mounted_ = false;
};

TEST_F(FullDiskTest, AFullDiskIsReportedAndTheTextStaysUnsaved) {
    activate_untitled();
    const std::string big(256 * 1024, 'a');
    type(big);
    run_worker_for(2000ms);
    ASSERT_EQ(page_answers().size(), 1u);
    ASSERT_FALSE(page_answers()[0].ok);
    EXPECT_EQ(page_answers()[0].outcome.value().get<std::string>().rfind("Failed to write temp file: ", 0), 0u)
        << page_answers()[0].outcome.value().dump();
    EXPECT_TRUE(jottas().empty());
    const auto entry = registry_->entry("main");
    EXPECT_TRUE(entry->dirty());
    EXPECT_EQ(entry->failed_generation, 1u);

    // Shorter text fits: the next change is written.
    type("short");
    run_worker_for(2000ms);
    ASSERT_EQ(jottas().size(), 1u);
    EXPECT_EQ(read(jottas()[0]), "short");
}

}  // namespace
}  // namespace vornalith::testing

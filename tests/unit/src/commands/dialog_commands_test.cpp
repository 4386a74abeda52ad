/*
 * Tests the open, save and notes folder pickers without showing a real dialog. A test queues the
 * paths the user would choose, runs a command, and then looks at its answer, the grants, the
 * stored setting and the options the dialog was given. HOME points at a temporary folder
 * throughout, so the default notes folder and the rules about the home directory work on test
 * files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "storage/settings.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

// Answers each dialog with the next queued choice (nothing = cancelled) and records what was asked.
class ScriptedDialogs : public DialogService {
public:
    // Answers are taken from the front. The tests assign the whole queue instead of appending, so
    // nothing left from an earlier step can answer a later dialog.
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<SaveDialogOptions> save_requests;
    // Counts cancelled dialogs too, so an unchanged count proves that a command was refused before
    // it asked the user.
    int shown = 0;

    // The pickers all end here. The front answer is copied before it is popped, since popping
    // destroys the element.
    std::optional<std::filesystem::path> next() {
        ++shown;
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> pick_file(std::string_view, const OpenDialogOptions&) override { return next(); }
    std::optional<std::filesystem::path> pick_save_file(std::string_view, const SaveDialogOptions& options) override {
        save_requests.push_back(options);
        return next();
    }
    std::optional<std::filesystem::path> pick_folder(std::string_view, const OpenDialogOptions&) override { return next(); }
    bool confirm(std::string_view, const ConfirmOptions&) override { return false; }
};

class DialogCommandTest : public AppTest {
protected:
    void SetUp() override {
        // The base setup comes first because the scripted dialogs are installed into the app it
        // provides.
        AppTest::SetUp();
        // The test and the app share the object, so answers can be queued after it has been handed
        // over.
        dialogs_ = std::make_shared<ScriptedDialogs>();
        app_->set_dialogs(dialogs_);
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // once setenv changes the variable.
        saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", home_.home().c_str(), 1);
    }
    // The environment belongs to the whole process, so a HOME left changed would reach later tests
    // in the same binary.
    void TearDown() override { ::setenv("HOME", saved_home_.c_str(), 1); }
    std::filesystem::path notes() const { return home_.home() / "Documents" / "Vornalith"; }

    std::shared_ptr<ScriptedDialogs> dialogs_;
    std::string saved_home_;
};

TEST_F(DialogCommandTest, CancelledDialogsAnswerNullAndChangeNothing) {
    for (const char* command : {"pick_document", "pick_save_document", "pick_notes_root"}) {
        EXPECT_TRUE(value_of(command).is_null()) << command;
    }
    // Cancelling must leave no trace: no grant for a file and no stored notes folder.
    EXPECT_EQ(documents_->grant_count(), 0u);
    EXPECT_FALSE(get_setting(*storage_, "notes_root")->has_value());
}

TEST_F(DialogCommandTest, PickDocumentGrantsTheChosenFileAndRefusesALink) {
    auto file = home_.write_file("code/a.py", "print(1)");
    dialogs_->answers = {file};
    Json first = value_of("pick_document");
    EXPECT_EQ(first["fileName"], "a.py");
    EXPECT_EQ(first["source"], "local");
    EXPECT_EQ(first["generation"], 1);

    // The link points to the file that was just accepted, so the refusal is about the link itself
    // and not its target.
    std::filesystem::create_symlink(file, home_.home() / "link.py");
    dialogs_->answers = {home_.home() / "link.py"};
    EXPECT_FALSE(invoke("pick_document").ok);
}

TEST_F(DialogCommandTest, SaveAsStartsFromTheNotesFolderAndChecksTheNameFirst) {
    // The suggested name is checked before any dialog opens, as the count of 0 shows.
    EXPECT_EQ(error_of("pick_save_document", {{"suggestedName", "   "}}), "File name cannot be empty.");
    EXPECT_EQ(dialogs_->shown, 0);

    dialogs_->answers = {notes() / "new.md"};
    // An identifier with a null generation does not count as an open document. The unknown "x" is
    // therefore not refused, and the dialog starts in the notes folder. The space in the suggested
    // name becomes a hyphen.
    Json jotta = value_of("pick_save_document", {{"currentDocumentId", "x"}, {"currentDocumentGeneration", nullptr},
                                                 {"suggestedName", "my notes.md"}});
    ASSERT_EQ(dialogs_->save_requests.size(), 1u);
    EXPECT_EQ(dialogs_->save_requests[0].folder, notes());
    EXPECT_EQ(dialogs_->save_requests[0].file_name, "my-notes.md");
    EXPECT_EQ(dialogs_->save_requests[0].title, "Save As");
    EXPECT_EQ(jotta["source"], "jottas");
    EXPECT_EQ(jotta["writable"], true);
    EXPECT_FALSE(std::filesystem::exists(notes() / "new.md"));  // nothing is created here

    std::filesystem::create_directories(home_.home() / "out");
    // The chosen place decides the source: a path in the notes folder gives a jotta, and one
    // outside it gives a local document.
    dialogs_->answers = {home_.home() / "out" / "x.txt"};
    EXPECT_EQ(value_of("pick_save_document")["source"], "local");
}

TEST_F(DialogCommandTest, SaveAsOfTheOpenDocumentKeepsItsGrantAndRefusesAStaleOne) {
    auto file = home_.write_file("w/doc.txt", "t");
    dialogs_->answers = {file};
    Json open = value_of("pick_document");
    dialogs_->answers = {file};
    // Choosing the document's own path again keeps its identifier. With no name suggested, the
    // dialog starts from the document's current folder and file name.
    Json same = value_of("pick_save_document", {{"currentDocumentId", open["documentId"]},
                                                {"currentDocumentGeneration", open["generation"]}});
    EXPECT_EQ(same["documentId"], open["documentId"]);
    EXPECT_EQ(dialogs_->save_requests.back().file_name, "doc.txt");
    EXPECT_EQ(dialogs_->save_requests.back().folder, file.parent_path());

    const int shown = dialogs_->shown;
    // The identifier is right but the generation is not the granted one, so the call is refused
    // without showing another dialog.
    EXPECT_EQ(error_of("pick_save_document", {{"currentDocumentId", open["documentId"]}, {"currentDocumentGeneration", 7}}),
              "Document authorization is invalid or expired.");
    EXPECT_EQ(dialogs_->shown, shown);

    // An existence test that follows links would report nothing at this path. The link itself must
    // count as an existing file, or saving could go through it to its target.
    std::filesystem::create_symlink(home_.home() / "nowhere", home_.home() / "dangling.txt");
    dialogs_->answers = {home_.home() / "dangling.txt"};
    EXPECT_EQ(error_of("pick_save_document"), "A file already exists at the new document path.");
}

TEST_F(DialogCommandTest, NotesRootRulesOfTheFolderPicker) {
    std::filesystem::create_directories(home_.home() / "Notes");
    std::filesystem::create_symlink(home_.home() / "Notes", home_.home() / "notes-link");
    struct Case {
        std::filesystem::path chosen;
        std::string expected;  // answer text, or the error sentence
        bool ok;
    };
    // The plain file is created while this list is being built, so it exists before its case runs.
    // In the "missing/deeper" case it is the parent folder that is absent, which the error names.
    const Case cases[] = {
        {home_.home(), "Notes root cannot be your home directory itself; choose a subfolder.", false},
        {home_.home().parent_path(), "Notes root cannot be a folder that contains the user profile directory.", false},
        {"/", "Notes root cannot be a filesystem root.", false},
        {home_.write_file("plain.txt"), "Notes root must be a directory.", false},
        {home_.home() / "missing" / "deeper", "Notes root parent directory does not exist.", false},
        {home_.home() / "notes-link", (home_.home() / "Notes").string(), true},
    };
    for (const Case& c : cases) {
        dialogs_->answers = {c.chosen};
        auto answer = invoke("pick_notes_root");
        EXPECT_EQ(answer.ok, c.ok) << c.chosen;
        // The answer is a plain string either way, the accepted path or the error sentence, so one
        // comparison covers both outcomes.
        EXPECT_EQ(answer.outcome.value(), c.expected) << c.chosen;
    }
    // The link is the only accepted choice, so the setting must hold the folder it resolves to and
    // not the path that was picked.
    EXPECT_EQ(get_setting(*storage_, "notes_root")->value(), (home_.home() / "Notes").string());
}

}  // namespace
}  // namespace vornalith::testing

/*
 * Tests deleting, revealing and renaming documents through their grants. A delete or rename has to
 * keep four things in step: the file on disk, its tracked row, the grant and the window's autosave
 * binding, so the tests look at each of them. Both commands must also wait for the path's save
 * lock, which the test holds while the command runs on another thread. Refused calls are checked
 * for leaving the files in place.
 */
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "autosave/autosave_registry.h"
#include "unit/support/command_fixture.h"
#include "documents/save_coordinator.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

using namespace std::chrono_literals;
using testing::read_bytes;

class ManageCommand : public testing::FileCommandTest {
protected:
    // A failed read is reported as a test failure and returned as no row, so that a storage error
    // cannot pass for a row that was really removed.
    std::optional<TrackedFileRow> row(const std::filesystem::path& path) {
        auto found = read_tracked_file(*storage_, path);
        EXPECT_TRUE(found.ok());
        return found.ok() ? *found : std::nullopt;
    }
    // Runs the command on another thread while the test holds `path`'s save lock, checks that it
    // waits for the lock, then releases it and answers the command's answer.
    HeadlessApp::Answer run_while_locked(const std::filesystem::path& path, const std::string& command, Json arguments,
                                         const std::filesystem::path& still_there) {
        // The lock is looked up by path, so this has to be the path the command itself will lock.
        auto lock = app_->states().try_get<SaveCoordinator>()->save_lock_for_path(path);
        SaveGuard guard(*lock);
        // The async policy forces a new thread. A deferred call would not start until get, and the
        // wait below would then not report a timeout. Capturing by reference works because get
        // returns before the locals go away.
        auto answer = std::async(std::launch::async, [&] { return invoke(command, arguments); });
        EXPECT_EQ(answer.wait_for(100ms), std::future_status::timeout);
        // The command is still blocked here, so the file must be untouched: the lock has to be
        // taken before the disk is changed.
        EXPECT_TRUE(std::filesystem::exists(still_there));
        // The lock must be released before get. Otherwise the command would wait for the lock
        // while this thread waits for the command.
        guard.unlock();
        return answer.get();
    }
};

TEST_F(ManageCommand, DeleteRemovesFileRowGrantAndAutosaveBinding) {
    const auto grant = jotta("gone.md");
    auto autosave = app_->states().try_get<AutosaveRegistry>();
    // Binding the document to the main window gives the delete a binding to remove.
    autosave->bind_autosave_document("main", grant.path, DocumentSource::Jottas, "markdown", grant.document_id,
                                     grant.generation, LineEnding::Lf, DocumentEncoding::Utf8);

    auto answer = run_while_locked(grant.path, "delete_file", args(grant), grant.path);
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_FALSE(std::filesystem::exists(grant.path));
    EXPECT_FALSE(row(grant.path));
    EXPECT_FALSE(autosave->autosave_entry_snapshot("main"));
    EXPECT_EQ(take_events(), std::vector<std::string>{"files://recent-updated null"});
    // The grant went with the file, so a second delete fails on authorization and not on the
    // missing file.
    EXPECT_EQ(error_of("delete_file", args(grant)), "Document authorization is invalid or expired.");
}

TEST_F(ManageCommand, DeleteRefusesLocalFilesAndOtherWindows) {
    const auto file = local("keep.txt");
    EXPECT_EQ(error_of("delete_file", args(file)), "This document grant does not allow that operation.");
    const auto note = jotta("mine.md");
    // The grant was given to another window, so the same identifier and generation are worth
    // nothing here.
    EXPECT_EQ(error_of("delete_file", args(note), "other"), "Document authorization is invalid or expired.");
    EXPECT_TRUE(std::filesystem::exists(file.path));
    EXPECT_TRUE(std::filesystem::exists(note.path));
}

TEST_F(ManageCommand, RevealAsksTheDesktop) {
    const auto file = local("shown.txt");
    EXPECT_TRUE(value_of("reveal_document", args(file)).is_null());
    EXPECT_EQ(app_->opened, std::vector<std::string>{"reveal:" + file.path.string()});
    // Only the generation differs from the call that just worked, so the refusal comes from that
    // number alone.
    auto stale = file;
    stale.generation = 7;
    EXPECT_EQ(error_of("reveal_document", args(stale)), "Document authorization is invalid or expired.");
}

TEST_F(ManageCommand, RenameMovesFileRowGrantAndBinding) {
    const auto grant = jotta("plan.md", "# Plan");
    auto autosave = app_->states().try_get<AutosaveRegistry>();
    autosave->bind_autosave_document("main", grant.path, DocumentSource::Jottas, "markdown", grant.document_id,
                                     grant.generation, LineEnding::Lf, DocumentEncoding::Utf8);

    // The outer spaces are trimmed and the inner one becomes a hyphen, so " plan data.json " ends
    // up as "plan-data.json".
    auto answer = run_while_locked(grant.path, "rename_file", args(grant, {{"newName", " plan data.json "}}), grant.path);
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    const Json descriptor = answer.outcome.value();
    const auto new_path = notes_root() / "plan-data.json";
    EXPECT_EQ(descriptor["fileName"], "plan-data.json");
    // The rename raises the generation from 1 to 2. The old grant is stale from then on, which is
    // why the second rename at the end is refused.
    EXPECT_EQ(descriptor["generation"], 2);
    EXPECT_EQ(read_bytes(new_path), "# Plan");
    EXPECT_FALSE(std::filesystem::exists(grant.path));
    EXPECT_FALSE(row(grant.path));
    ASSERT_TRUE(row(new_path));
    // The language follows the new extension, although the content is still Markdown.
    EXPECT_EQ(row(new_path)->language, "json");
    EXPECT_EQ(row(new_path)->source, "jottas");
    EXPECT_EQ(autosave->autosave_entry_snapshot("main")->bound_path, new_path);
    // The binding has to take both the new path and the new generation, or it would keep pointing
    // at a grant that is no longer valid.
    EXPECT_EQ(autosave->autosave_entry_snapshot("main")->bound_generation, 2u);
    EXPECT_EQ(take_events(), std::vector<std::string>{"files://recent-updated null"});
    EXPECT_EQ(error_of("rename_file", args(grant, {{"newName", "again.md"}})),
              "Document authorization is invalid or expired.");
}

TEST_F(ManageCommand, RenameNeverOverwritesAndKeepsSameNames) {
    const auto grant = jotta("notes.md", "mine");
    jotta("taken.md", "someone else's");
    // Events from the setup are thrown away, so the empty list below speaks only for the rename.
    take_events();
    // Renaming to the current name changes nothing: the generation stays 1 and no event is sent,
    // so the same grant still works for the next rename.
    auto unchanged = value_of("rename_file", args(grant, {{"newName", "notes.md"}}));
    EXPECT_EQ(unchanged["generation"], 1);
    EXPECT_TRUE(take_events().empty());

    auto renamed = value_of("rename_file", args(grant, {{"newName", "taken.md"}}));
    // A taken name does not fail the rename; the file gets the next free name, here with "-2"
    // before the extension.
    EXPECT_EQ(renamed["fileName"], "taken-2.md");
    EXPECT_EQ(read_bytes(notes_root() / "taken.md"), "someone else's");
    EXPECT_EQ(read_bytes(notes_root() / "taken-2.md"), "mine");
}

TEST_F(ManageCommand, RenameRefusals) {
    const auto grant = jotta("stay.md");
    EXPECT_EQ(error_of("rename_file", args(grant, {{"newName", "   "}})), "File name cannot be empty.");
    EXPECT_EQ(error_of("rename_file", args(grant, {{"newName", ".hidden.md"}})),
              "A jotta's file name cannot begin with a dot.");
    const auto file = local("local.txt");
    EXPECT_EQ(error_of("rename_file", args(file, {{"newName", "other.txt"}})),
              "This document grant does not allow that operation.");
    // None of the refusals may have moved a file.
    EXPECT_TRUE(std::filesystem::exists(grant.path));
    EXPECT_TRUE(std::filesystem::exists(file.path));
}

TEST_F(ManageCommand, RenameReplacesAStaleRowOfTheNewName) {
    const auto vanished = jotta("old-name.md");
    std::filesystem::remove(vanished.path);  // deleted by hand: its row is still there
    const auto grant = jotta("current.md", "content");
    // The name is free on disk but its row is still stored, so the rename has to replace that row
    // and not stumble over it.
    auto renamed = value_of("rename_file", args(grant, {{"newName", "old-name.md"}}));
    EXPECT_EQ(renamed["fileName"], "old-name.md");
    ASSERT_TRUE(row(vanished.path));
    // "content" is 7 bytes long, which shows that the row now describes the renamed file and not
    // the vanished one.
    EXPECT_EQ(row(vanished.path)->size_bytes, 7);
}

}  // namespace
}  // namespace vornalith

// Renaming and deleting a jotta, called directly with the saving services.
#include <gtest/gtest.h>

#include "autosave/autosave_registry.h"
#include "documents/save_coordinator.h"
#include "saving/managed_files.h"
#include "unit/support/command_fixture.h"

namespace vornalith::testing {
namespace {

namespace fs = std::filesystem;

class ManagedFiles : public FileCommandTest {
protected:
    // The bundle is built anew for each call, but it works on the fixture's registry, so the tests
    // can read there what a rename or delete did.
    SavingServices services() {
        return {*app_, home_.paths(), *storage_, *documents_, autosave_, saves_};
    }
    // Binds the entry of "main" to the document, as if the window showed it. Without this there
    // would be no entry to follow a rename or to vanish with a delete.
    void show(const GrantSnapshot& grant) {
        autosave_.bind_autosave_document("main", grant.path, grant.source, "auto", grant.document_id, grant.generation,
                                         LineEnding::Lf, DocumentEncoding::Utf8);
    }

    AutosaveRegistry autosave_;
    SaveCoordinator saves_;
};

TEST_F(ManagedFiles, ARenameMovesFileRowGrantAndTheWindowsEntry) {
    const auto grant = jotta("draft.txt", "text");
    show(grant);
    // Takes the name that the rename is going to ask for, which forces a numbered one.
    home_.write_file("Documents/Vornalith/plan.md");
    // Drops the events of the preparation, so that the later check sees those of the rename alone.
    take_events();

    // The blanks at the ends and the question mark are removed, which gives plan.md; that name is
    // taken, so the file becomes plan-2.md.
    auto renamed = rename_managed_document(services(), "main", {grant.document_id, grant.generation}, " plan?.md ");
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(renamed->file_name, "plan-2.md") << "the cleaned name was taken";
    // The identifier stays and the generation goes up by one, so a caller has to use the returned
    // generation from here on.
    EXPECT_EQ(renamed->generation, grant.generation + 1);
    EXPECT_FALSE(fs::exists(grant.path));
    EXPECT_TRUE(fs::exists(notes_root() / "plan-2.md"));
    EXPECT_FALSE(read_tracked_file(*storage_, grant.path)->has_value());
    EXPECT_TRUE(read_tracked_file(*storage_, notes_root() / "plan-2.md")->has_value());
    EXPECT_EQ(autosave_.autosave_entry_snapshot("main")->bound_path, notes_root() / "plan-2.md");
    EXPECT_EQ(take_events(), std::vector<std::string>{"files://recent-updated null"});

    // The old generation no longer names the document; a dotted name would hide it.
    EXPECT_EQ(rename_managed_document(services(), "main", {grant.document_id, grant.generation}, "x.txt").error(),
              "Document authorization is invalid or expired.");
    // The current generation is used here, so the refusal comes from the name and not from the
    // grant.
    EXPECT_EQ(rename_managed_document(services(), "main", {grant.document_id, renamed->generation}, ".x").error(),
              "A jotta's file name cannot begin with a dot.");
}

TEST_F(ManagedFiles, ARenameToANameTooLongOrWithBidiControlsIsRefused) {
    const auto grant = jotta("short.txt");
    // With its ending the name has 264 bytes, more than the 255 that common Linux file systems
    // allow.
    auto renamed = rename_managed_document(services(), "main", {grant.document_id, grant.generation},
                                           std::string(260, 'n') + ".txt");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), "File name is too long.");
    EXPECT_TRUE(fs::exists(grant.path));

    // U+202E turns the direction of the text after it, so this name would be displayed as
    // "exe.txt" and hide its real ending.
    renamed = rename_managed_document(services(), "main", {grant.document_id, grant.generation}, "\u202Etxt.exe");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), "A file name cannot contain characters that change the direction of text.");
    EXPECT_TRUE(fs::exists(grant.path));
}

TEST_F(ManagedFiles, ARenameWhoseRowCannotMoveLeavesTheFileWhereItWas) {
    const auto grant = jotta("kept.txt", "text");
    show(grant);
    auto connection = open_connection(*storage_);
    ASSERT_TRUE(connection.ok());
    // The trigger makes the database refuse any update of a row in this table, so the rename fails
    // at the row while moving the file itself would work. File, row and entry must then still
    // agree on the old name.
    ASSERT_EQ(connection->execute("CREATE TRIGGER refuse_moves BEFORE UPDATE ON tracked_files "
                                  "BEGIN SELECT RAISE(ABORT, 'row is locked'); END"),
              std::nullopt);

    auto renamed = rename_managed_document(services(), "main", {grant.document_id, grant.generation}, "moved.txt");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), "Failed to update renamed file row: row is locked");
    EXPECT_TRUE(fs::exists(grant.path));
    EXPECT_FALSE(fs::exists(notes_root() / "moved.txt"));
    EXPECT_EQ(autosave_.autosave_entry_snapshot("main")->bound_path, grant.path);

    // The document is still whole under its old name: it saves, and renames once the row can move.
    ASSERT_EQ(connection->execute("DROP TRIGGER refuse_moves"), std::nullopt);
    // The same generation is accepted again, so the failed attempt has not used it up.
    renamed = rename_managed_document(services(), "main", {grant.document_id, grant.generation}, "moved.txt");
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_TRUE(fs::exists(notes_root() / "moved.txt"));
}

TEST_F(ManagedFiles, ADeleteRemovesFileRowGrantAndTheWindowsEntry) {
    const auto grant = jotta("gone.txt");
    show(grant);
    // No value means success; a failure would return its sentence.
    ASSERT_EQ(delete_managed_document(services(), "main", {grant.document_id, grant.generation}), std::nullopt);
    EXPECT_FALSE(fs::exists(grant.path));
    EXPECT_FALSE(read_tracked_file(*storage_, grant.path)->has_value());
    EXPECT_FALSE(autosave_.autosave_entry_snapshot("main"));
    // The grant went with the file, so a repeated delete fails at the authorization and does not
    // get as far as looking for a file.
    EXPECT_EQ(delete_managed_document(services(), "main", {grant.document_id, grant.generation}),
              "Document authorization is invalid or expired.");

    // This grant is valid and current, but a local file belongs to the user: its permissions do
    // not include deleting, and the file stays.
    const auto file = local("mine.txt");
    EXPECT_EQ(delete_managed_document(services(), "main", {file.document_id, file.generation}),
              "This document grant does not allow that operation.");
    EXPECT_TRUE(fs::exists(file.path));
}

}  // namespace
}  // namespace vornalith::testing

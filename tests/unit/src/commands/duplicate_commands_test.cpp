/*
 * Runs the duplicate commands on granted documents and checks the new file, the descriptor
 * returned for it and what was recorded. A plain duplicate lands beside its original and keeps its
 * source, while the jotta variant moves a local file's content into the notes folder. The copy is
 * a document of its own with a fresh grant, and no step may replace something that already has the
 * target name.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "unit/support/command_fixture.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

using testing::mode_of;
using testing::read_bytes;

class DuplicateCommand : public testing::FileCommandTest {};

TEST_F(DuplicateCommand, JottaCopiesFormASeriesBesideTheOriginal) {
    const auto grant = jotta("notes.txt", "original");
    std::vector<std::string> names;
    // The same original is copied each time, so the names must step past the copies already there:
    // the first has no number, the second gets 1 and the third 2.
    for (int i = 0; i < 3; ++i) {
        const Json copy = value_of("duplicate_file", args(grant));
        names.push_back(copy["fileName"]);
        EXPECT_EQ(copy["source"], "jottas");
        EXPECT_EQ(copy["generation"], 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"notes-copy.txt", "notes-copy-1.txt", "notes-copy-2.txt"}));
    EXPECT_EQ(read_bytes(notes_root() / "notes-copy-2.txt"), "original");
    auto row = read_tracked_file(*storage_, notes_root() / "notes-copy-1.txt");
    // Two things are checked: the read succeeded, and it found a row for the copy.
    ASSERT_TRUE(row.ok() && *row);
    EXPECT_EQ((*row)->source, "jottas");
    // Each copy is announced once.
    EXPECT_EQ(take_events().size(), 3u);
}

TEST_F(DuplicateCommand, LocalCopyStaysLocalAndKeepsItsPermissions) {
    const auto grant = local("secret.txt", "private");
    ::chmod(grant.path.c_str(), 0600);
    const Json copy = value_of("duplicate_file", args(grant));
    EXPECT_EQ(copy["source"], "local");
    EXPECT_EQ(copy["writable"], true);
    const auto path = grant.path.parent_path() / "secret-copy.txt";
    EXPECT_EQ(copy["displayPath"], path.string());
    // The original is readable by its owner only. A copy created with ordinary default permissions
    // could expose its content to other users.
    EXPECT_EQ(mode_of(path), 0600u);
    // The copy's grant may not rename or delete it.
    const GrantSnapshot copy_grant{copy["documentId"], path, 1};
    EXPECT_EQ(error_of("delete_file", args(copy_grant)), "This document grant does not allow that operation.");
}

TEST_F(DuplicateCommand, LocalFileBecomesAJottaInANewNotesFolder) {
    const auto grant = local("draft.md", "# Draft");
    // The notes folder must be absent at this point, or the test would not show that the command
    // creates it.
    ASSERT_FALSE(std::filesystem::exists(notes_root()));
    const Json copy = value_of("duplicate_local_file_as_jotta", args(grant));
    EXPECT_EQ(copy["source"], "jottas");
    EXPECT_EQ(read_bytes(notes_root() / "draft-copy.md"), "# Draft");

    const auto note = jotta("already.md");
    EXPECT_EQ(error_of("duplicate_local_file_as_jotta", args(note)), "Only local files can be duplicated into jottas.");
    // A refused call must not leave a copy behind.
    EXPECT_FALSE(std::filesystem::exists(notes_root() / "already-copy.md"));
}

TEST_F(DuplicateCommand, NothingAtTheTargetIsEverReplaced) {
    const auto grant = jotta("x.md");
    // The link leads nowhere, so a check that follows it would find the name free, and a write
    // through it would create "nowhere". The command refuses instead, and the two checks at the
    // end confirm that neither the link nor its target was touched.
    std::filesystem::create_symlink(notes_root() / "nowhere", notes_root() / "x-copy.md");
    EXPECT_EQ(error_of("duplicate_file", args(grant)), "A file already exists at the new document path.");
    EXPECT_FALSE(std::filesystem::exists(notes_root() / "nowhere"));
    EXPECT_TRUE(std::filesystem::is_symlink(notes_root() / "x-copy.md"));
}

}  // namespace
}  // namespace vornalith

/*
 * Checks the list of recent files by sending the command and comparing its JSON answer with the
 * files on disk and the rows in the store. Asking for the list also does upkeep: it picks up files
 * found in the notes folder, refreshes stored facts, drops rows whose files are gone and clears
 * old temporary files. Many tests therefore prepare a mismatch between disk and store, ask once,
 * and then look at both the answer and what remains.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "unit/support/command_fixture.h"
#include "documents/recent_files.h"
#include "storage/settings.h"

namespace vornalith {
namespace {

TEST(RecentFilesLimit, DefaultsAndBounds) {
    // A missing limit means 50; a given one is clamped to 1 through 200, so zero still yields one
    // entry.
    const std::pair<std::optional<std::uint64_t>, std::int64_t> cases[] = {
        {std::nullopt, 50}, {0, 1}, {1, 1}, {120, 120}, {200, 200}, {201, 200}, {1000, 200},
    };
    for (const auto& [requested, limit] : cases) EXPECT_EQ(recent_files_limit(requested), limit);
}

class RecentFiles : public testing::FileCommandTest {
protected:
    Json recent(std::optional<std::uint64_t> limit = std::nullopt) {
        // Without a limit the key is left out altogether, so the command applies its own default.
        return value_of("get_recent_files", limit ? Json{{"limit", *limit}} : Json::object());
    }

    // A set ignores order and hides duplicates, so tests that care about either check the size or
    // the sequence as well.
    static std::set<std::string> names(const Json& entries) {
        std::set<std::string> out;
        for (const auto& entry : entries) out.insert(entry["file_name"]);
        return out;
    }
    std::optional<TrackedFileRow> row(const std::filesystem::path& path) {
        auto found = read_tracked_file(*storage_, path);
        // A failed query and a missing row both return an empty value; this line makes the failed
        // query fail the test.
        EXPECT_TRUE(found.ok());
        return found.ok() ? *found : std::nullopt;
    }
};

TEST_F(RecentFiles, LimitIsAppliedToTheAnswer) {
    // Sixty files lie between the default of 50 and the cap of 200, so the default cuts the list
    // short and the largest request returns everything.
    for (int i = 0; i < 60; ++i) home_.write_file("Documents/Vornalith/note-" + std::to_string(i) + ".md");
    EXPECT_EQ(recent().size(), 50u);
    EXPECT_EQ(recent(0).size(), 1u);
    EXPECT_EQ(recent(1000).size(), 60u);
}

TEST_F(RecentFiles, NotesFolderIsTheTruthForJottas) {
    home_.write_file("Documents/Vornalith/by-hand.md", "# copied in");
    home_.write_file("Documents/Vornalith/.hidden.md");
    home_.write_file("Documents/Vornalith/sub/nested.md");
    std::filesystem::create_symlink(home_.home() / "Documents/Vornalith/by-hand.md",
                                    home_.home() / "Documents/Vornalith/link.md");
    // The reverse case: the file disappears behind the program's back, and the listing must drop
    // its row as well.
    const auto removed = jotta("removed.md");
    std::filesystem::remove(removed.path);

    const Json entries = recent();
    EXPECT_EQ(names(entries), (std::set<std::string>{"by-hand.md"}));
    const Json& entry = entries.at(0);
    EXPECT_EQ(entry["source"], "jottas");
    EXPECT_EQ(entry["language"], "markdown");
    // The file was never saved through the program, so there is no such time to report.
    EXPECT_TRUE(entry["file_modified_app_at"].is_null());
    EXPECT_EQ(entry["size_bytes"], 11);
    EXPECT_FALSE(row(removed.path));
    // Every entry is granted to the asking window.
    auto grant = documents_->authorize_document("main", entry["document_id"].get<std::string>(),
                                                entry["document_generation"], GrantOperation::Manage);
    EXPECT_TRUE(grant.ok());
}

TEST_F(RecentFiles, RowsAreRefreshedFromTheirFiles) {
    const auto file = local("script.txt", "print()");
    auto connection = open_connection(*storage_);
    ASSERT_TRUE(connection.ok());
    // Makes the stored facts wrong behind the program's back. The listing must take the language
    // from the name again and the size from the file, whose text print() has 7 bytes.
    ASSERT_EQ(connection->execute("UPDATE tracked_files SET language = 'python', size_bytes = 1"), std::nullopt);
    const Json entries = recent();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["language"], "text");
    EXPECT_EQ(entries[0]["size_bytes"], 7);
}

TEST_F(RecentFiles, OrderAndSourceFollowTheRows) {
    // Files put there by hand have no time of the program's own: their disk times order them,
    // equal times by file name.
    const auto same_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // The files are created in an order that differs from the expected one, so creation order
    // cannot pass for sorting by name.
    for (const char* name : {"b.md", "a.md", "c.md"}) {
        std::filesystem::last_write_time(home_.write_file(std::string("Documents/Vornalith/") + name), same_time);
    }
    std::vector<std::string> order;
    for (const auto& entry : recent()) order.push_back(entry["file_name"]);
    EXPECT_EQ(order, (std::vector<std::string>{"a.md", "b.md", "c.md"}));

    // A tracked local file becomes a jotta when the notes folder is moved over it.
    const auto file = local("moved.txt");
    // Only the setting changes and no file moves: the source follows the current notes folder, so
    // the former jottas turn into local files.
    ASSERT_EQ(write_setting(*storage_, setting_keys::kNotesRoot, file.path.parent_path().string()), std::nullopt);
    std::map<std::string, std::string> sources;
    for (const auto& entry : recent()) sources[entry["file_name"]] = entry["source"];
    EXPECT_EQ(sources, (std::map<std::string, std::string>{
                           {"moved.txt", "jottas"}, {"a.md", "local"}, {"b.md", "local"}, {"c.md", "local"}}));
}

TEST_F(RecentFiles, OnlyFilesThatAreGoneLoseTheirRows) {
    const auto gone = local("gone.txt");
    std::filesystem::remove(gone.path);
    const auto under_a_file = local("under.txt");
    std::filesystem::remove(under_a_file.path);
    std::filesystem::create_directories(under_a_file.path.parent_path());
    // A path whose parent is now a regular file: ENOTDIR, the file is gone as well.
    const auto blocked = home_.home() / "projects" / "under.txt" / "inner.txt";
    ASSERT_EQ(upsert_tracked_file(*storage_, blocked, DocumentSource::Local), std::nullopt);
    // This also gives the row of under.txt a file again, so that row survives while the one below
    // it goes.
    home_.write_file("projects/under.txt", "now a file");
    // A symbolic-link loop cannot be resolved, yet the file may come back: the row stays.
    const auto looping = home_.home() / "projects" / "loop.txt";
    std::filesystem::create_symlink(looping, looping);
    ASSERT_EQ(upsert_tracked_file(*storage_, looping, DocumentSource::Local), std::nullopt);

    const Json entries = recent();
    EXPECT_EQ(names(entries), (std::set<std::string>{"under.txt"}));
    EXPECT_FALSE(row(gone.path));
    EXPECT_FALSE(row(blocked));
    // The looping path is absent from the answer but keeps its row: being left out of the list and
    // being forgotten are separate decisions.
    EXPECT_TRUE(row(looping));
}

TEST_F(RecentFiles, ANotesFolderReachedThroughALinkListsEachJottaOnce) {
    // The documents folder lies on "another disk", reached through a link: saves track canonical
    // paths.
    namespace fs = std::filesystem;
    const auto elsewhere = home_.home() / "disk" / "Vornalith";
    fs::create_directories(elsewhere);
    // The real documents folder has to go first, because a symbolic link cannot be created over an
    // existing name.
    fs::remove_all(notes_root().parent_path());
    fs::create_symlink(home_.home() / "disk", notes_root().parent_path());
    home_.write_file("disk/Vornalith/saved.md", "# saved");
    home_.write_file("disk/Vornalith/by-hand.md", "# by hand");
    ASSERT_EQ(upsert_tracked_file(*storage_, elsewhere / "saved.md", DocumentSource::Jottas), std::nullopt);
    // A row left under the linked spelling by an earlier synchronisation is a duplicate.
    ASSERT_EQ(upsert_tracked_file(*storage_, notes_root() / "by-hand.md", DocumentSource::Jottas), std::nullopt);

    // The second round shows that the result is stable and that the listing does not bring back
    // the duplicate it removed.
    for (int round = 0; round < 2; ++round) {
        const Json entries = recent();
        ASSERT_EQ(entries.size(), 2u) << entries.dump();
        EXPECT_EQ(names(entries), (std::set<std::string>{"saved.md", "by-hand.md"}));
        for (const auto& entry : entries) EXPECT_EQ(entry["source"], "jottas") << entry.dump();
        // Counts the stored rows too, since a leftover row under the linked path could be hidden
        // from the answer and still be there.
        EXPECT_EQ(list_tracked_files(*storage_)->size(), 2u);
    }
}

TEST_F(RecentFiles, AFileWhoseNameIsNotUtf8IsListedAndItsRowGoesWithIt) {
    // The byte 0xE9 followed by a dot is not valid UTF-8, while JSON text has to be. The answer
    // therefore shows a replacement character, but the row must keep the real bytes or it could no
    // longer be matched to its file.
    const auto path = home_.home() / "projects" / "caf\xE9.txt";
    const auto grant = tracked(path, "bytes", DocumentSource::Local);
    Json entries = recent();
    ASSERT_EQ(entries.size(), 1u) << entries.dump();
    EXPECT_EQ(entries[0]["file_name"], "caf\uFFFD.txt");

    std::filesystem::remove(path);
    EXPECT_TRUE(recent().empty());
    EXPECT_TRUE(list_tracked_files(*storage_)->empty()) << "the row no longer takes a slot";
}

TEST_F(RecentFiles, TemporaryFilesOfDeadSavesLeaveTheNotesFolder) {
    // A child that exits at once: its process identifier names no live process afterwards.
    const pid_t child = ::fork();
    // _exit leaves without running the exit handlers or flushing the output buffers that the child
    // inherited from the test program.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // The number is free only after waitpid: until then an exited child remains as a zombie and
    // still counts as an existing process.
    const std::string dead = std::to_string(child);
    // The parent of the test process is alive and is not the process doing the cleaning, so its
    // file must be kept as another program's unfinished save.
    const std::string live = std::to_string(::getppid());
    for (const std::string name : {".draft.md." + dead + ".0.tmp", ".new jotta.txt." + dead + ".17.tmp",
                                   ".draft.md." + live + ".3.tmp", std::string(".draft.md.notapid.3.tmp"),
                                   std::string("kept.md")}) {
        home_.write_file("Documents/Vornalith/" + name);
    }
    // The answer is not needed; asking for the list is what triggers the cleaning.
    recent();
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(notes_root())) left.insert(entry.path().filename());
    // The file with notapid stays because no process can be read from its name, and a file whose
    // owner is unknown is left alone.
    EXPECT_EQ(left, (std::set<std::string>{".draft.md." + live + ".3.tmp", ".draft.md.notapid.3.tmp", "kept.md"}));
}

}  // namespace
}  // namespace vornalith

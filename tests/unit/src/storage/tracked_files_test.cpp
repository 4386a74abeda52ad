/*
 * Checks the table of tracked files from two sides: first through direct calls to the storage
 * functions, then through the commands a page would send. Rows are found by a normalised path key,
 * so several spellings of a path lead to one row. The command tests need both a row and a grant
 * for a file, which the fixture creates together; a command then names the file by the grant's id
 * and generation, never by its path. Events sent by the commands are recorded so that a test can
 * compare the whole list.
 */
#include <gtest/gtest.h>

#include <thread>

#include "storage/notes_root.h"
#include "storage/settings.h"
#include "storage/tracked_files.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

namespace fs = std::filesystem;

TEST(TrackedFileProbe, NamesAndExtensions) {
    // Only the part after the last dot is an extension, so archive.tar.gz gives gz. A leading dot
    // alone, as in .bashrc, and a dot at the end both give none, and the root is its own name.
    const std::tuple<const char*, const char*, std::optional<std::string>> cases[] = {
        {"/a/b/../c.txt", "c.txt", "txt"},  {"/d/Makefile", "Makefile", std::nullopt},
        {"/d/.bashrc", ".bashrc", std::nullopt}, {"/d/archive.tar.gz", "archive.tar.gz", "gz"},
        {"/d/ends.", "ends.", std::nullopt}, {"/", "/", std::nullopt},
    };
    for (const auto& [path, name, extension] : cases) {
        auto probe = probe_tracked_file(path);
        EXPECT_TRUE(probe) << path;
        // The expectation above does not stop the test, so a failed probe must be skipped before
        // it is dereferenced.
        if (!probe) continue;
        EXPECT_EQ(probe->file_name, name) << path;
        EXPECT_EQ(probe->extension, extension) << path;
    }
    auto probe = probe_tracked_file("/a/b/../c.txt");
    EXPECT_EQ(probe->path, "/a/c.txt");
    EXPECT_EQ(probe->path_key, "/a/c.txt");

    // The byte e9 followed by a dot is not valid UTF-8. The name for display gets the replacement
    // character (ef bf bd), while the key keeps the raw byte and so still matches the file on
    // disk.
    auto invalid = probe_tracked_file("/d/caf\xe9.py");
    EXPECT_EQ(invalid->file_name, "caf\xef\xbf\xbd.py");
    EXPECT_EQ(invalid->path_key, "/d/caf\xe9.py");
    // An undecodable name falls back to text in spite of its .py ending; the same happens for an
    // unknown extension.
    EXPECT_EQ(language_for_file_name("/d/caf\xe9.py"), "text");
    EXPECT_EQ(language_for_file_name("/d/cafe.py"), "python");
    EXPECT_EQ(language_for_file_name("/d/notes.zzq"), "text");
}

class TrackedFiles : public testing::AppTest {
protected:
    // An absent row is an empty answer and no failure; only a read error fails the test. Callers
    // that dereference the result count on the row being there.
    std::optional<TrackedFileRow> row(const fs::path& path) {
        auto read = read_tracked_file(*storage_, path);
        EXPECT_TRUE(read) << read.error();
        return read ? *read : std::nullopt;
    }
    // Compares the path's bytes with path_key directly, without normalising, so pass the path in
    // its stored form. The row must exist.
    std::int64_t created_at(const fs::path& path) {
        auto connection = open_connection(*storage_);
        auto statement = connection->prepare("SELECT created_at FROM tracked_files WHERE path_key = ?1");
        EXPECT_FALSE(statement->bind(1, std::string_view(path.native())));
        EXPECT_EQ(statement->step(), sqlite::Statement::Step::Row);
        return *statement->integer(0);
    }
};

TEST_F(TrackedFiles, TrackInsertsOnceAndUpsertReplacesAllButCreation) {
    const fs::path file = home_.write_file("src/main.py", "print(1)\n");
    auto first = track_opened_file(*storage_, file, DocumentSource::Local);
    ASSERT_TRUE(first) << first.error();
    // True means a row was inserted; the second call below answers false because the row is
    // already there.
    EXPECT_TRUE(*first);
    const TrackedFileRow original = *row(file);
    EXPECT_EQ(original.language, "python");
    // Eight characters of code and the newline; the later text has one digit more and gives 10.
    EXPECT_EQ(original.size_bytes, 9);
    EXPECT_TRUE(original.file_modified_disk_at);
    EXPECT_EQ(original.file_modified_app_at, original.updated_at);
    const std::int64_t created = created_at(file);

    // Times are in milliseconds. Without the pause a rewritten row could carry the same time and
    // pass for an untouched one.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(*track_opened_file(*storage_, file, DocumentSource::Jottas));
    // The second call named another source, yet the row is the same in every field: tracking does
    // not overwrite.
    EXPECT_EQ(row(file)->to_json(), original.to_json());

    home_.write_file("src/main.py", "print(12)\n");
    // The `./` is folded away, so the upsert hits the existing row instead of adding a second one.
    ASSERT_FALSE(upsert_tracked_file(*storage_, home_.home() / "src/./main.py", DocumentSource::Jottas));
    const TrackedFileRow updated = *row(file);
    EXPECT_EQ(updated.source, "jottas");
    EXPECT_EQ(updated.size_bytes, 10);
    EXPECT_GT(updated.updated_at, original.updated_at);
    EXPECT_EQ(created_at(file), created);
}

TEST_F(TrackedFiles, MissingFilesAreStoredWithoutFactsAndListedNewestFirst) {
    ASSERT_FALSE(upsert_tracked_file(*storage_, "/nowhere/one.md", DocumentSource::Local));
    // Keeps the two update times apart, since the order of the list depends on them.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_FALSE(upsert_tracked_file(*storage_, "/nowhere/two.md", DocumentSource::Local));
    auto rows = list_tracked_files(*storage_);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].path, "/nowhere/two.md");
    EXPECT_FALSE((*rows)[0].size_bytes);
    EXPECT_FALSE((*rows)[0].file_modified_disk_at);
    EXPECT_EQ((*rows)[0].to_json()["extension"], "md");

    // The doubled slash still finds the row. The second delete then has nothing to remove, and
    // that is not an error.
    ASSERT_FALSE(delete_tracked_file_row(*storage_, "/nowhere//two.md"));
    ASSERT_FALSE(delete_tracked_file_row(*storage_, "/nowhere/two.md"));
    EXPECT_EQ(list_tracked_files(*storage_)->size(), 1u);
    EXPECT_FALSE(row("/nowhere/two.md"));
}

TEST_F(TrackedFiles, SourceTextsAreExact) {
    EXPECT_EQ(*parse_tracked_source("jottas"), DocumentSource::Jottas);
    EXPECT_EQ(*parse_tracked_source("local"), DocumentSource::Local);
    // Matching is exact: a capital, a trailing space, a cut-off word and an empty text are all
    // refused, not repaired.
    for (const char* bad : {"Local", "local ", "jotta", ""}) {
        EXPECT_EQ(parse_tracked_source(bad).error(), "Tracked file has an invalid source classification.") << bad;
    }
}

TEST_F(TrackedFiles, ClassificationFollowsTheNotesRoot) {
    ASSERT_TRUE(ensure_notes_root(*storage_, home_.paths(), true));
    const fs::path jotta = home_.write_file("Documents/Vornalith/idea.md");
    // This folder's name begins with the notes folder's name, so a plain text prefix test would
    // wrongly count the file as a jotta. Whole path components have to match.
    const fs::path beside = home_.write_file("Documents/Vornalith2/idea.md");
    EXPECT_EQ(classify_document_path(*storage_, home_.paths(), jotta)->second, DocumentSource::Jottas);
    EXPECT_EQ(classify_document_path(*storage_, home_.paths(), beside)->second, DocumentSource::Local);

    // With a root that is not absolute nothing counts as a jotta, and classification answers local
    // instead of failing.
    ASSERT_FALSE(write_setting(*storage_, "notes_root", "relative"));
    EXPECT_EQ(classify_document_path(*storage_, home_.paths(), jotta)->second, DocumentSource::Local);
}

class TrackedCommands : public testing::AppTest {
protected:
    void SetUp() override {
        // The base creates app_, so it has to run before the sink is set.
        testing::AppTest::SetUp();
        app_->set_event_sink([this](const std::string&, const std::string& event, const Json& payload) {
            events_.push_back(event + " " + payload.dump());
        });
    }
    // Writes the row first and then the grant, with the permissions that belong to the source. The
    // grant holds for the given window only.
    GrantSnapshot open(const fs::path& file, DocumentSource source, const std::string& window = "main") {
        EXPECT_FALSE(upsert_tracked_file(*storage_, file, source));
        auto grant = documents_->authorize_document_path(window, file, source, DocumentPermissions::for_source(source));
        EXPECT_TRUE(grant);
        return *grant;
    }
    Json ids(const GrantSnapshot& grant) {
        return {{"documentId", grant.document_id}, {"documentGeneration", grant.generation}};
    }
    std::vector<std::string> events_;
};

TEST_F(TrackedCommands, UntrackRemovesALocalFileButNeverAJotta) {
    ASSERT_TRUE(ensure_notes_root(*storage_, home_.paths(), true));
    const auto local = open(home_.write_file("work/todo.txt"), DocumentSource::Local);
    const auto jotta = open(home_.write_file("Documents/Vornalith/idea.md"), DocumentSource::Jottas);

    EXPECT_EQ(error_of("untrack_local_file", ids(jotta)), "Cannot untrack a Vornalith jotta file. Use Delete instead.");
    // A refused untrack must leave the row in place.
    EXPECT_TRUE(read_tracked_file(*storage_, jotta.path)->has_value());

    EXPECT_TRUE(value_of("untrack_local_file", ids(local)).is_null());
    EXPECT_FALSE(read_tracked_file(*storage_, local.path)->has_value());
    // One event in total: the refused call before it sent none.
    EXPECT_EQ(events_, std::vector<std::string>{"files://recent-updated null"});
    // Untracking also ends the grant. The row is gone as well, but the grant is checked first and
    // decides the message.
    EXPECT_EQ(error_of("untrack_local_file", ids(local)), "Document authorization is invalid or expired.");

    // A granted file without a row.
    auto stray = documents_->authorize_document_path("main", home_.write_file("work/stray.txt"), DocumentSource::Local,
                                                     DocumentPermissions::for_source(DocumentSource::Local));
    EXPECT_EQ(error_of("untrack_local_file", ids(*stray)), "Document is not tracked by Vornalith.");
    EXPECT_EQ(error_of("untrack_local_file", {{"documentId", "nope"}, {"documentGeneration", 1u}}),
              "Document authorization is invalid or expired.");
    // The document id is a valid one, so the negative number alone causes this answer.
    EXPECT_EQ(error_of("untrack_local_file", {{"documentId", jotta.document_id}, {"documentGeneration", -1}}),
              "invalid args `documentGeneration` for command `untrack_local_file`: invalid value: integer `-1`, "
              "expected u64");
}

TEST_F(TrackedCommands, LastActiveDocumentRoundTrip) {
    const auto local = open(home_.write_file("work/todo.txt"), DocumentSource::Local);
    EXPECT_TRUE(value_of("get_last_active_document").is_null());

    EXPECT_EQ(error_of("set_last_active_document", {{"documentId", local.document_id}}),
              "Document ID and generation must be provided together.");
    // The ids are right, but the grant was given to the main window.
    EXPECT_EQ(error_of("set_last_active_document", ids(local), "other"), "Document authorization is invalid or expired.");
    EXPECT_TRUE(value_of("set_last_active_document", ids(local)).is_null());
    // The setting keeps the path and not the grant, which is why a later read can issue a grant to
    // another window.
    EXPECT_EQ(get_setting(*storage_, "last_active_file")->value(), local.path.string());

    const Json first = value_of("get_last_active_document");
    EXPECT_EQ(first["documentId"], local.document_id);
    EXPECT_EQ(first["displayPath"], local.path.string());
    EXPECT_EQ(first["fileName"], "todo.txt");
    EXPECT_EQ(first["source"], "local");
    EXPECT_EQ(first["writable"], true);
    // Asking again from the same window gives back the grant it already holds.
    EXPECT_EQ(value_of("get_last_active_document")["documentId"], local.document_id);

    // Another window gets its own grant for the same file.
    EXPECT_NE(value_of("get_last_active_document", Json::object(), "second")["documentId"], local.document_id);

    fs::remove(local.path);
    // The row still exists, so the missing file is reported as an error. Once the row is deleted
    // below, the answer is null instead.
    EXPECT_EQ(error_of("get_last_active_document"), "Cannot inspect document: No such file or directory");

    ASSERT_FALSE(delete_tracked_file_row(*storage_, local.path));
    EXPECT_TRUE(value_of("get_last_active_document").is_null());
    // A null id without a generation counts as neither being given, and clears the setting.
    EXPECT_TRUE(value_of("set_last_active_document", {{"documentId", nullptr}}).is_null());
    EXPECT_FALSE(get_setting(*storage_, "last_active_file")->has_value());
}

}  // namespace
}  // namespace vornalith

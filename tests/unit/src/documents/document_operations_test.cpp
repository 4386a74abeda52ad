// The document operations behind the file and dialog commands, called directly with their services.
#include <gtest/gtest.h>

#include <fstream>

#include "documents/chosen_paths.h"
#include "documents/duplicate.h"
#include "documents/open_document_read.h"
#include "storage/settings.h"
#include "unit/support/command_fixture.h"

namespace vornalith::testing {
namespace {

namespace fs = std::filesystem;

class DocumentOperations : public FileCommandTest {
protected:
    // Gathers the fixture's app, paths, storage and document grants, so that tests can call the
    // operations without going through a command.
    DocumentServices services() { return {*app_, home_.paths(), *storage_, *documents_}; }
    // Reads as the window "main" with the id and generation of the grant. Tests pass a new request
    // id for each read, and leaving out the encoding passes no choice at all.
    ReadResult read(const GrantSnapshot& grant, std::uint64_t request_id, std::optional<std::string> encoding = {}) {
        return read_open_document(services(), cancellations_, {"main", grant.document_id, grant.generation, request_id,
                                                               std::move(encoding)});
    }
    // Returns "(read)" when the result holds no error, so a read that succeeds unexpectedly fails
    // the comparison with a readable text.
    static std::string error_of(const ReadResult& result) {
        const auto* error = std::get_if<ReadFileError>(&result);
        return error ? error->to_json().value("message", "") : "(read)";
    }

    // Shared by the reads of one test, so a test can check afterwards whether a registration was
    // left behind.
    FileReadCancellations cancellations_;
};

TEST_F(DocumentOperations, AReadDecodesRemembersItsFormatAndTracksAFileOnce) {
    const auto grant = local("win.txt", "caf\xE9\r\nx\r\n");
    // Without its row the file counts as untracked, so the first read has to add it and announce
    // the change. Events from the set-up are dropped next, so that only those of the read are
    // compared.
    ASSERT_TRUE(delete_tracked_file_row(*storage_, grant.path) == std::nullopt);
    take_events();

    auto result = read(grant, 1, "windows-1252");
    ASSERT_TRUE(std::holds_alternative<ReadOutcome>(result)) << error_of(result);
    // The byte E9 becomes the two UTF-8 bytes C3 A9, while "\r\n" stays in the text. The line
    // ending is also recorded in the format checked below.
    EXPECT_EQ(std::get<ReadOutcome>(result).text, "caf\xC3\xA9\r\nx\r\n");
    // Looks the grant up again because the format is remembered with the registered grant; the
    // snapshot taken before the read does not show it.
    auto granted = documents_->authorize_document("main", grant.document_id, grant.generation, GrantOperation::Read);
    ASSERT_TRUE(granted && granted->read_format);
    EXPECT_EQ(*granted->read_format, (ReadFormat{LineEnding::Crlf, DocumentEncoding::Windows1252}));
    EXPECT_EQ(take_events(), std::vector<std::string>{"files://recent-updated null"});

    ASSERT_TRUE(std::holds_alternative<ReadOutcome>(read(grant, 2, "windows-1252")));
    EXPECT_TRUE(take_events().empty()) << "a tracked file is announced once";
    EXPECT_FALSE(cancellations_.has_read("main")) << "a finished read leaves no registration";
}

TEST_F(DocumentOperations, AReadRefusesBeforeReading) {
    const auto grant = local("a.txt");
    EXPECT_EQ(error_of(read(grant, 1, "latin-9")), "Unsupported character encoding: latin-9");
    GrantSnapshot stale = grant;
    // The document id is still right, but a generation that differs by one is enough to refuse the
    // read.
    ++stale.generation;
    EXPECT_EQ(error_of(read(stale, 2)), "Document authorization is invalid or expired.");
    // Extends the file to 209,715,201 bytes, one more than the limit, without writing that much
    // data. The excess is too small to show in the message, which rounds to 200.0 MB.
    fs::resize_file(grant.path, 200 * 1024 * 1024 + 1);
    EXPECT_EQ(error_of(read(grant, 3)), "File is too large (200.0 MB). The maximum allowed size is 200 MB.");
}

TEST_F(DocumentOperations, DuplicatesGoBesideTheFileOrIntoTheNotesFolder) {
    const auto file = local("notes-copy.txt", "body");
    auto beside = duplicate_document(services(), "main", file.document_id, file.generation,
                                     DuplicateDestination::BesideDocument);
    ASSERT_TRUE(beside) << beside.error();
    // The original holds its own name in this folder, so the duplicate needs another one; a stem
    // that already ends in "-copy" gets a number.
    EXPECT_EQ(beside->file_name, "notes-copy-1.txt");
    EXPECT_EQ(beside->source, DocumentSource::Local);

    auto into_notes = duplicate_document(services(), "main", file.document_id, file.generation,
                                         DuplicateDestination::NotesFolder);
    ASSERT_TRUE(into_notes) << into_notes.error();
    // The name is free in the notes folder, so the duplicate keeps it unchanged there.
    EXPECT_EQ(fs::path(into_notes->display_path), notes_root() / "notes-copy.txt");
    EXPECT_EQ(into_notes->source, DocumentSource::Jottas);
    std::ifstream copied(into_notes->display_path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "body");
    // The duplicate is tracked as soon as it is made, without having to be opened first.
    EXPECT_TRUE(read_tracked_file(*storage_, into_notes->display_path)->has_value());

    // The notes folder is a destination for local files only, so a document that is already a
    // jotta is refused.
    const auto jotta_grant = jotta("a.txt");
    EXPECT_EQ(duplicate_document(services(), "main", jotta_grant.document_id, jotta_grant.generation,
                                 DuplicateDestination::NotesFolder)
                  .error(),
              "Only local files can be duplicated into jottas.");
}

TEST_F(DocumentOperations, SaveAsStartsInTheNotesFolderOrBesideTheCurrentDocument) {
    // The proposed name is cleaned before it is offered: outer spaces go, the inner space becomes
    // a hyphen and the "?" at the end of the stem disappears.
    auto start = save_as_start(services(), "main", std::nullopt, std::nullopt, std::string(" my notes?.md "));
    ASSERT_TRUE(start) << start.error();
    EXPECT_EQ(start->folder, notes_root());
    EXPECT_TRUE(fs::is_directory(notes_root()));
    EXPECT_EQ(start->file_name, "my-notes.md");
    // Cleaning does not repair a separator; the call fails and gives no start at all.
    EXPECT_EQ(save_as_start(services(), "main", std::nullopt, std::nullopt, std::string("a/b")).error(),
              "A file name cannot contain \"/\" or \"\\\".");

    const auto current = local("draft.txt");
    // With a current document, its own folder and name win and the proposed name is not used.
    start = save_as_start(services(), "main", current.document_id, current.generation, std::string("ignored"));
    ASSERT_TRUE(start) << start.error();
    EXPECT_EQ(start->folder, current.path.parent_path());
    EXPECT_EQ(start->file_name, "draft.txt");
}

// Save As is the way to keep a text that cannot be saved where it is: the dialog opens whatever is
// wrong with the current file or the notes folder; only a grant the window does not hold is refused.
TEST_F(DocumentOperations, SaveAsStartsSomewhereWhateverIsWrongWithTheFileOrTheNotesFolder) {
    const auto gone = local("gone.txt");
    fs::remove(gone.path);
    auto start = save_as_start(services(), "main", gone.document_id, gone.generation, std::nullopt);
    ASSERT_TRUE(start) << start.error();
    // The file is gone but its folder is still there, so the dialog can open in the same place.
    EXPECT_EQ(start->folder, gone.path.parent_path());
    EXPECT_EQ(start->file_name, "gone.txt");

    const auto orphan = jotta("sub/orphan.md");
    // Removes the folder together with the file, so there is no place beside the document and the
    // start falls back to the home folder.
    fs::remove_all(orphan.path.parent_path());
    start = save_as_start(services(), "main", orphan.document_id, orphan.generation, std::nullopt);
    ASSERT_TRUE(start) << start.error();
    EXPECT_EQ(start->folder, home_.home());
    EXPECT_EQ(start->file_name, "orphan.md");

    const auto moved_out = jotta("kept.md");
    // ASSERT_FALSE passes on an empty status, which means the setting was written. The notes
    // folder now lies elsewhere, while the grant for kept.md dates from before the change.
    ASSERT_FALSE(write_setting(*storage_, setting_keys::kNotesRoot, (home_.home() / "Other").string()));
    start = save_as_start(services(), "main", moved_out.document_id, moved_out.generation, std::nullopt);
    ASSERT_TRUE(start) << start.error();
    EXPECT_EQ(start->folder, notes_root());

    const fs::path real = home_.home() / "Synced";
    fs::create_directories(real);
    fs::create_symlink(real, home_.home() / "Linked");
    home_.write_file("plain-file");
    // Neither a link to a folder nor a regular file is accepted as the notes folder. Both lead to
    // the home folder, and the proposed name is kept.
    for (const char* root : {"Linked", "plain-file"}) {
        ASSERT_FALSE(write_setting(*storage_, setting_keys::kNotesRoot, (home_.home() / root).string()));
        start = save_as_start(services(), "main", std::nullopt, std::nullopt, std::string("note.md"));
        ASSERT_TRUE(start) << root << ": " << start.error();
        EXPECT_EQ(start->folder, home_.home()) << root;
        EXPECT_EQ(start->file_name, "note.md") << root;
    }

    // The grant belongs to "main", so the same id and generation are refused for another window.
    // Unlike a missing file, this is an error and not a reason to fall back.
    EXPECT_EQ(save_as_start(services(), "other", gone.document_id, gone.generation, std::nullopt).error(),
              "Document authorization is invalid or expired.");
    EXPECT_EQ(save_as_start(services(), "main", gone.document_id, gone.generation + 1, std::nullopt).error(),
              "Document authorization is invalid or expired.");
}

TEST_F(DocumentOperations, AChosenSavePathIsGrantedAsItIsOrAsAboutToBeCreated) {
    fs::create_directories(notes_root());
    // The file need not exist, but its folder must. The grant records that the path is still free,
    // and its source follows from the location: Jottas inside the notes folder, Local outside it.
    auto fresh = grant_chosen_save_path(services(), "main", notes_root() / "new.txt");
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(fresh->source, DocumentSource::Jottas);
    EXPECT_FALSE(fresh->path_exists);

    auto outside = grant_chosen_save_path(services(), "main", home_.home() / "out.txt");
    ASSERT_TRUE(outside) << outside.error();
    EXPECT_EQ(outside->source, DocumentSource::Local);

    const auto existing = home_.write_file("Documents/Vornalith/old.txt");
    auto chosen = grant_chosen_save_path(services(), "main", existing);
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_TRUE(chosen->path_exists);
    EXPECT_EQ(chosen->source, DocumentSource::Jottas);
    // The parent folder is missing, so no file could be created at this path and no grant is
    // given.
    EXPECT_FALSE(grant_chosen_save_path(services(), "main", home_.home() / "missing" / "x.txt"));
}

}  // namespace
}  // namespace vornalith::testing

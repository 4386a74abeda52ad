/*
 * Tests of the document registry, in which a grant ties one window and one path to an id and a
 * generation. A test first obtains a grant, then changes the disk, the window or the generation,
 * and checks what a later authorization answers. The Registry fixture holds a temporary home and a
 * registry for this, with helpers that turn answers into snapshots or message strings. The
 * managed-document test adds stored settings, because there the answer also depends on the
 * configured notes root. The UUID test stands alone and checks form and order.
 */
#include <gtest/gtest.h>

#include <regex>

#include "documents/registry/document_access.h"
#include "documents/registry/document_registry.h"
#include "documents/registry/uuid7.h"
#include "storage/notes_root.h"
#include "storage/settings.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

namespace fs = std::filesystem;

constexpr auto kLocal = DocumentSource::Local;
constexpr auto kJottas = DocumentSource::Jottas;

class Registry : public ::testing::Test {
protected:
    // The permissions follow from the source, so a test chooses what a grant may do by choosing
    // its source: a Local grant reads and writes but is refused Manage, while a Jottas grant
    // accepts Manage.
    GrantSnapshot grant(const fs::path& path, DocumentSource source = kLocal, const std::string& window = "main") {
        auto snapshot = registry_.authorize_document_path(window, path, source, DocumentPermissions::for_source(source));
        EXPECT_TRUE(snapshot) << snapshot.error();
        return *snapshot;
    }
    // An empty string means the operation was allowed. The generation defaults to the one in the
    // snapshot, so passing an old snapshot tests a stale handle, and passing a number tests a
    // generation that was not handed out.
    std::string refusal(const GrantSnapshot& g, GrantOperation op, const std::string& window = "main",
                        std::optional<std::uint64_t> generation = std::nullopt) {
        auto answer = registry_.authorize_document(window, g.document_id, generation.value_or(g.generation), op);
        return answer ? "" : answer.error();
    }

    // GoogleTest builds a new fixture for each test, so no grants or files carry over and grant
    // counts start from zero.
    testing::TempHome home_;
    DocumentRegistry registry_;
};

TEST_F(Registry, OneGrantPerWindowAndPathWhateverTheSpelling) {
    const fs::path file = home_.write_file("dir/a.txt");
    const GrantSnapshot first = grant(file);
    // Doubled slashes and "." parts are spelling only; the same id must come back, and asking
    // again must not raise the generation.
    const GrantSnapshot again = grant(home_.home() / "dir//./a.txt");
    EXPECT_EQ(again.document_id, first.document_id);
    EXPECT_EQ(again.generation, 1u);
    // This call goes to grant_document directly and adds a trailing slash, yet it must still find
    // the existing grant.
    EXPECT_EQ(registry_.grant_document("main", home_.home().string() + "//dir/a.txt/", kLocal, {}, true).document_id,
              first.document_id);
    // The window is part of the key, so the same file in a second window gets its own grant. That
    // makes two in total: one for "main" and one for "second".
    EXPECT_NE(grant(file, kLocal, "second").document_id, first.document_id);
    EXPECT_EQ(registry_.grant_count(), 2u);
}

TEST_F(Registry, AuthorizationChecksWindowGenerationAndPermission) {
    const GrantSnapshot local = grant(home_.write_file("a.txt"));
    const GrantSnapshot jotta = grant(home_.write_file("b.md"), kJottas);
    const std::string expired = "Document authorization is invalid or expired.";

    EXPECT_EQ(refusal(local, GrantOperation::Read), "");
    EXPECT_EQ(refusal(local, GrantOperation::Write), "");
    EXPECT_EQ(refusal(local, GrantOperation::Manage), "This document grant does not allow that operation.");
    EXPECT_EQ(refusal(jotta, GrantOperation::Manage), "");
    EXPECT_EQ(refusal(local, GrantOperation::Read, "other"), expired);
    // A fresh grant has generation 1, so 2 is a mismatch even though it is the higher number.
    EXPECT_EQ(refusal(local, GrantOperation::Read, "main", 2), expired);
    // An unknown id gives the same message as a wrong window or generation, so the caller does not
    // learn which part failed.
    EXPECT_EQ(registry_.authorize_document("main", "not-an-id", 1, GrantOperation::Read).error(), expired);
}

TEST_F(Registry, RenameRaisesTheGenerationAndMovesTheIndex) {
    const fs::path old_path = home_.write_file("old.md");
    const GrantSnapshot before = grant(old_path, kJottas);
    const fs::path new_path = home_.home() / "new.md";
    fs::rename(old_path, new_path);

    // The file has already moved on disk when the grant is rebound. The 1 is the generation the
    // caller believes is current; the call succeeds only while that still holds.
    auto after = registry_.rebind_grant_after_rename("main", before.document_id, 1, new_path);
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->generation, 2u);
    EXPECT_EQ(after->document_id, before.document_id);
    // The snapshot taken before the rename still carries generation 1 while the grant is now at 2,
    // so old handles stop working although the id is unchanged.
    EXPECT_EQ(refusal(before, GrantOperation::Read), "Document authorization is invalid or expired.");
    EXPECT_EQ(refusal(*after, GrantOperation::Manage), "");
    // Repeating the same rebind fails for the same reason: its generation 1 was used up by the
    // first call.
    EXPECT_EQ(registry_.rebind_grant_after_rename("main", before.document_id, 1, new_path).error(),
              "Document authorization is invalid or expired.");
    // The new path now leads to the same grant; the old one is free for a new grant.
    EXPECT_EQ(grant(new_path, kJottas).document_id, before.document_id);
    // The rename left nothing at the old path, so a file is put back there before it is granted
    // again.
    home_.write_file("old.md");
    EXPECT_NE(grant(old_path, kJottas).document_id, before.document_id);
}

TEST_F(Registry, AFileThatMovedUnderItsGrantIsRefused) {
    const fs::path file = home_.write_file("real/a.txt");
    const GrantSnapshot g = grant(file);
    fs::rename(file, home_.home() / "real/b.txt");
    // The link leads to the very same content, but the granted name is now a symlink, and that
    // alone is enough for a refusal.
    fs::create_symlink(home_.home() / "real/b.txt", file);
    EXPECT_EQ(refusal(g, GrantOperation::Read), "Document must be a regular, non-symlink file.");

    const fs::path other = home_.write_file("dir/c.txt");
    const GrantSnapshot moved = grant(other);
    // Here the folder is swapped instead of the file. dir/c.txt now leads to elsewhere/c.txt,
    // which is a regular file, so a check of the last path part alone would let it through; the
    // refusal has to come from where the whole path leads.
    fs::rename(home_.home() / "dir", home_.home() / "dir-old");
    home_.write_file("elsewhere/c.txt");
    fs::create_symlink(home_.home() / "elsewhere", home_.home() / "dir");
    EXPECT_EQ(refusal(moved, GrantOperation::Read), "Document authorization is invalid or expired.");
}

TEST_F(Registry, NewPathsAreWritableUntilSomethingAppears) {
    auto granted = registry_.grant_new_document_path("main", home_.home() / "new.txt", kLocal,
                                                     DocumentPermissions::for_source(kLocal));
    ASSERT_TRUE(granted) << granted.error();
    EXPECT_FALSE(granted->path_exists);
    EXPECT_EQ(refusal(*granted, GrantOperation::Write), "");
    EXPECT_EQ(refusal(*granted, GrantOperation::Read), "Cannot inspect document: No such file or directory");
    // Confirming requires the file to be on disk, so it fails before the first write has created
    // it.
    EXPECT_EQ(registry_.confirm_document_created("main", granted->document_id, 1).error(),
              "Cannot inspect document: No such file or directory");

    home_.write_file("new.txt");
    // Until the creation is confirmed, a file at this path counts as somebody else's, and writing
    // is refused so that it is not overwritten.
    EXPECT_EQ(refusal(*granted, GrantOperation::Write), "A file already exists at the new document path.");
    auto confirmed = registry_.confirm_document_created("main", granted->document_id, 1);
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(confirmed->path_exists);
    // The snapshot from before the confirmation still works, so confirming keeps the generation at
    // 1, unlike a rename.
    EXPECT_EQ(refusal(*granted, GrantOperation::Write), "");
}

// A file deleted or moved away while open may be written again where it was; reading it may not,
// and neither may anything else that took its place or lost its folder.
TEST_F(Registry, AGoneFileMayBeWrittenAgainWhereItWas) {
    const fs::path file = home_.write_file("notes/a.txt");
    const GrantSnapshot g = grant(file);
    fs::remove(file);
    // The registry is called directly because refusal() would drop the file_gone flag that this
    // test needs.
    auto writing = registry_.authorize_document("main", g.document_id, g.generation, GrantOperation::Write);
    ASSERT_TRUE(writing) << writing.error();
    EXPECT_TRUE(writing->file_gone);
    EXPECT_EQ(writing->path, file);
    EXPECT_EQ(refusal(g, GrantOperation::Read), "Cannot inspect document: No such file or directory");

    home_.write_file("notes/a.txt");
    writing = registry_.authorize_document("main", g.document_id, g.generation, GrantOperation::Write);
    ASSERT_TRUE(writing) << writing.error();
    EXPECT_FALSE(writing->file_gone);

    fs::remove(file);
    // The link dangles, since elsewhere.txt is not created here. It must count as something in the
    // way and not as a missing file, or a write could go through the link to another place.
    fs::create_symlink(home_.home() / "elsewhere.txt", file);
    EXPECT_EQ(refusal(g, GrantOperation::Write), "Document must be a regular, non-symlink file.");
    fs::remove_all(home_.home() / "notes");
    // rfind with position 0 tests for a prefix, which leaves the system's own error text after the
    // colon open.
    EXPECT_EQ(refusal(g, GrantOperation::Write).rfind("Cannot resolve document directory: ", 0), 0u);
    // find_grant still answers although the folder is gone, so it does not depend on the state of
    // the disk. It does check the window, as the last expectation shows.
    auto found = registry_.find_grant("main", g.document_id, g.generation);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, file);
    EXPECT_EQ(registry_.find_grant("other", g.document_id, g.generation).error(), expired_authorization_error());
}

TEST_F(Registry, NewDocumentPathRules) {
    home_.write_file("file");
    // The last path needs its explicit length: "/tmp/a" is 6 characters, and the zero byte and "b"
    // make 8. Without the length the string would end at the zero byte and look like an ordinary
    // path.
    const std::pair<fs::path, std::string> cases[] = {
        {"relative.txt", "Document path must be absolute."},
        {"/", "Document path must include a file name."},
        {home_.home() / "..", "Document path must include a file name."},
        {home_.home() / "missing" / "a.txt", "Cannot resolve document directory: No such file or directory"},
        {home_.home() / "file" / "a.txt", "Document parent must be a directory."},
        {home_.home() / "file", "A file already exists at the new document path."},
        {std::string("/tmp/a\0b", 8), "Document path contains an invalid character."},
    };
    for (const auto& [path, message] : cases) EXPECT_EQ(validate_new_document_path(path).error(), message) << path;
    // The target does not exist, so an existence check that follows links would find nothing here.
    // The link itself must count as an existing file.
    fs::create_symlink(home_.home() / "nowhere", home_.home() / "dangling");
    EXPECT_EQ(validate_new_document_path(home_.home() / "dangling").error(),
              "A file already exists at the new document path.");
}

TEST_F(Registry, RevokeAndReadFormatIgnoreForeignWindowsAndStaleGenerations) {
    const GrantSnapshot g = grant(home_.write_file("a.txt"));
    // Each of these three calls has one wrong part: the window, then the generation, then the
    // window again. They must leave the grant and its read format untouched without reporting
    // anything.
    registry_.revoke_document_grant("other", g.document_id);
    registry_.record_read_format("main", g.document_id, 2, LineEnding::Crlf, DocumentEncoding::Utf16Le);
    registry_.record_read_format("other", g.document_id, 1, LineEnding::Crlf, DocumentEncoding::Utf16Le);
    auto kept = registry_.authorize_document("main", g.document_id, 1, GrantOperation::Read);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->read_format);

    registry_.record_read_format("main", g.document_id, 1, LineEnding::Crlf, DocumentEncoding::Windows1252);
    // A format recorded with the right window and generation comes back with the next
    // authorization, so a later save can see how the file was read.
    EXPECT_EQ(registry_.authorize_document("main", g.document_id, 1, GrantOperation::Read)->read_format,
              (ReadFormat{LineEnding::Crlf, DocumentEncoding::Windows1252}));

    registry_.revoke_document_grant("main", g.document_id);
    EXPECT_EQ(refusal(g, GrantOperation::Read), "Document authorization is invalid or expired.");
    EXPECT_EQ(registry_.grant_count(), 0u);
}

TEST_F(Registry, DescriptorShowsInvalidBytesAsReplacement) {
    GrantSnapshot snapshot;
    snapshot.document_id = "id";
    // The byte E9 on its own is not valid UTF-8, though a Linux file name may contain it. JSON
    // text must be UTF-8, so it is shown as U+FFFD, the bytes EF BF BD. The descriptor's path is
    // therefore for display and cannot be used to open the file.
    snapshot.path = "/d/caf\xe9.txt";
    snapshot.can_write = true;
    const auto json = describe_document(snapshot).to_json();
    EXPECT_EQ(json.dump(), "{\"documentId\":\"id\",\"generation\":1,\"displayPath\":\"/d/caf\xEF\xBF\xBD.txt\","
                           "\"fileName\":\"caf\xEF\xBF\xBD.txt\",\"source\":\"local\",\"writable\":true}");
}

TEST(Uuid7, LowerCaseVersionSevenAndStrictlyIncreasing) {
    // The 7 is the version digit and [89ab] the variant; both have fixed places in a UUID.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::string previous;
    for (int i = 0; i < 20'000; ++i) {
        const std::string id = new_uuid_v7();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        // Plain string comparison gives the order because the ids have fixed width and lower-case
        // digits. Many ids can fall in one millisecond, so the timestamp alone would not keep them
        // strictly rising. The first round compares with the empty string, which sorts before any
        // id.
        ASSERT_LT(previous, id);
        previous = id;
    }
}

// These checks read the notes root from stored settings, so they need the application fixture with
// its storage_ and documents_ and not a bare registry.
class ManagedDocuments : public testing::AppTest {};

TEST_F(ManagedDocuments, AJottaMustStayStrictlyBelowTheNotesRoot) {
    auto root = ensure_notes_root(*storage_, home_.paths(), true);
    ASSERT_TRUE(root);
    const fs::path file = home_.write_file("Documents/Vornalith/sub/idea.md");
    auto g = documents_->authorize_document_path("main", file, kJottas, DocumentPermissions::for_source(kJottas));
    // One grant is checked again after each settings change. Its id and generation stay the same,
    // so a different answer can only come from the notes root read at that moment.
    auto access = [&] {
        auto answer = authorize_document_access(home_.paths(), *storage_, *documents_, "main", g->document_id, 1,
                                                GrantOperation::Manage);
        return answer ? "" : answer.error();
    };
    EXPECT_EQ(access(), "");

    fs::create_directories(home_.home() / "Other");
    ASSERT_FALSE(write_setting(*storage_, "notes_root", (home_.home() / "Other").string()));
    EXPECT_EQ(access(), "Managed document escaped the authorized notes root.");
    // The root moves down to the folder that holds idea.md. The file is still below it, so access
    // returns without a new grant.
    ASSERT_FALSE(write_setting(*storage_, "notes_root", (home_.home() / "Documents/Vornalith/sub").string()));
    EXPECT_EQ(access(), "");
    ASSERT_FALSE(write_setting(*storage_, "notes_root", "relative"));
    EXPECT_EQ(access(), "Configured notes root must be an absolute path.");

    // A document whose path is the root itself tests the word "strictly": being equal to the root
    // is not enough.
    GrantSnapshot at_root;
    at_root.source = kJottas;
    at_root.path = *root;
    // The setting still holds "relative" here. It must be reset first, or the next check would
    // stop at the absolute-path error and not reach the containment rule.
    EXPECT_TRUE(value_of("reset_notes_root").is_null());
    EXPECT_EQ(ensure_managed_in_notes_root(home_.paths(), *storage_, at_root),
              "Managed document escaped the authorized notes root.");
    // The same path passes as a Local document, because the notes root binds managed documents
    // only.
    at_root.source = kLocal;
    EXPECT_FALSE(ensure_managed_in_notes_root(home_.paths(), *storage_, at_root));
}

}  // namespace
}  // namespace vornalith

// The explicit saves and the activation of a document: formats, identities and refusals.
#include "unit/support/autosave_harness.h"
#include "documents/file_read_cancellations.h"
#include "documents/io/disk_stamp.h"
#include "saving/document_save.h"
#include "storage/settings.h"

#include <fstream>

namespace vornalith::testing {
namespace {

class SaveCommandsTest : public AutosaveTest {
protected:
    std::string bytes_of(const std::filesystem::path& path) { return read(path); }
};

TEST_F(SaveCommandsTest, SavesUseTheWindowsFormatUnlessTheyNameOne) {
    // The window's entry now holds CRLF and UTF-8 with a byte order mark, which the next save has
    // to pick up because it names no format.
    ASSERT_TRUE(invoke("autosave_activate_untitled", {{"languageHint", "auto"}, {"eol", "crlf"}, {"encoding", "utf-8-bom"}}).ok);
    auto saved = invoke("save_untitled_jotta", {{"content", "a\nb"}, {"languageHint", "text"}});
    ASSERT_TRUE(saved.ok) << saved.outcome.value().dump();
    const Json answer = saved.outcome.value();
    EXPECT_EQ(answer["source"], "jottas");
    EXPECT_EQ(answer["documentGeneration"], 1);
    const std::filesystem::path path = answer["path"].get<std::string>();
    // The page sends plain line feeds and the save turns them into CRLF behind the three bytes of
    // the mark. The literal is split because the hex escape would otherwise take in the letter
    // "a".
    EXPECT_EQ(bytes_of(path), "\xEF\xBB\xBF" "a\r\nb");

    // The entry is bound now: a Save goes through write_file_content and keeps the format.
    const Json document = {{"documentId", answer["documentId"]}, {"documentGeneration", 1}};
    Json args = document;
    args["content"] = "c\nd";
    auto written = invoke("write_file_content", args);
    ASSERT_TRUE(written.ok) << written.outcome.value().dump();
    EXPECT_EQ(written.outcome.value()["fileName"], path.filename().string());
    EXPECT_EQ(bytes_of(path), "\xEF\xBB\xBF" "c\r\nd");

    // A format named in the call goes before the one held by the entry.
    args["eol"] = "lf";
    args["encoding"] = "utf-16be";
    ASSERT_TRUE(invoke("write_file_content", args).ok);
    // Two bytes of mark and three characters of two bytes each make 8. The length is given because
    // the text contains zero bytes, at which a plain literal would end.
    EXPECT_EQ(bytes_of(path), std::string("\xFE\xFF\0c\0\n\0d", 8));
    EXPECT_EQ(events("files://recent-updated").back().payload, "saved");
}

TEST_F(SaveCommandsTest, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenTheUserSaysSo) {
    app_->states().manage(std::make_shared<FileReadCancellations>());
    const auto file = home_.write_file("elsewhere/notes.txt", "as read");
    auto grant = documents_->authorize_document_path("main", file, DocumentSource::Local,
                                                     DocumentPermissions::for_source(DocumentSource::Local));
    ASSERT_TRUE(grant.ok());
    const Json document = {{"documentId", grant->document_id}, {"documentGeneration", grant->generation}};
    Json read_args = document;
    read_args["requestId"] = 1;
    // The read makes this state of the file the known one, against which the following saves are
    // checked.
    auto first_read = invoke("read_file_content", read_args);
    ASSERT_TRUE(first_read.ok) << first_read.outcome.value().dump();

    auto save = [&](const std::string& content, std::optional<bool> overwrite = std::nullopt) {
        Json args = document;
        args["content"] = content;
        // The argument is left out when no choice is given, so that a missing flag and an explicit
        // false can be tested apart.
        if (overwrite) args["overwrite"] = *overwrite;
        return invoke("write_file_content", args);
    };
    // Our own saves are no external change.
    ASSERT_TRUE(save("mine").ok);
    // This would be refused if the save before it had not made its own result the known state.
    ASSERT_TRUE(save("mine, again").ok);
    EXPECT_EQ(bytes_of(file), "mine, again");

    // The temporary stream is closed at the end of the statement, so the foreign text is on disk
    // before the next save looks at it.
    std::ofstream(file, std::ios::trunc) << "their addition";
    auto refused = save("mine, third");
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.outcome.value(), kChangedOnDisk);
    EXPECT_EQ(bytes_of(file), "their addition");
    // An explicit false is no permission either; it acts like the missing flag.
    EXPECT_FALSE(save("mine, third", false).ok);

    // Reading the file again makes its state the known one.
    read_args["requestId"] = 2;
    ASSERT_TRUE(invoke("read_file_content", read_args).ok);
    ASSERT_TRUE(save("merged").ok);
    EXPECT_EQ(bytes_of(file), "merged");

    std::ofstream(file, std::ios::trunc) << "theirs once more";
    // The file differs from the known state again, and this time the flag lets the save replace it
    // without another read.
    ASSERT_TRUE(save("mine wins", true).ok);
    EXPECT_EQ(bytes_of(file), "mine wins");
}

// A local file is the user's: one gone from disk is written again only when the user says so; a
// jotta is the program's own and comes back with the next save.
TEST_F(SaveCommandsTest, AFileGoneFromDiskIsWrittenAgainWhereItWas) {
    const auto file = home_.write_file("elsewhere/gone.txt", "as read");
    auto local = documents_->authorize_document_path("main", file, DocumentSource::Local,
                                                     DocumentPermissions::for_source(DocumentSource::Local));
    ASSERT_TRUE(local.ok());
    auto save = [&](const GrantSnapshot& grant, const std::string& content, std::optional<bool> overwrite = {}) {
        Json args = {{"documentId", grant.document_id}, {"documentGeneration", grant.generation}, {"content", content}};
        if (overwrite) args["overwrite"] = *overwrite;
        return invoke("write_file_content", args);
    };
    // The file goes after the grant was given. The grant stays valid, so the save is refused
    // because of the missing file and not because of the authorization.
    std::filesystem::remove(file);
    auto refused = save(*local, "mine");
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.outcome.value(), kGoneFromDisk);
    // A refused save must not leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
    auto recreated = save(*local, "mine", true);
    ASSERT_TRUE(recreated.ok) << recreated.outcome.value().dump();
    EXPECT_EQ(bytes_of(file), "mine");
    // The recreated file is the known state now, so the permission to overwrite is needed just
    // once.
    ASSERT_TRUE(save(*local, "mine, again").ok) << "once back, the file saves as before";
    EXPECT_EQ(bytes_of(file), "mine, again");

    const auto jotta_path = notes() / "kept.md";
    std::filesystem::create_directories(notes());
    std::ofstream(jotta_path) << "jotta";
    auto jotta = documents_->authorize_document_path("main", jotta_path, DocumentSource::Jottas,
                                                     DocumentPermissions::for_source(DocumentSource::Jottas));
    ASSERT_TRUE(jotta.ok());
    // The same loss as with the local file above, but the source is Jottas, so the save needs no
    // overwrite flag to bring the file back.
    std::filesystem::remove(jotta_path);
    auto saved = save(*jotta, "jotta, saved again");
    ASSERT_TRUE(saved.ok) << saved.outcome.value().dump();
    EXPECT_EQ(bytes_of(jotta_path), "jotta, saved again");
}

TEST_F(SaveCommandsTest, ADocumentNeverReadTakesTheDefaultsFromTheSettings) {
    const auto file = home_.write_file("elsewhere/plain.txt", "x");
    auto grant = documents_->authorize_document_path("main", file, DocumentSource::Local,
                                                     DocumentPermissions::for_source(DocumentSource::Local));
    ASSERT_TRUE(grant.ok());
    const Json args = {{"documentId", grant->document_id}, {"documentGeneration", 1}, {"languageHint", "auto"}};

    // write_setting returns an error if there is one, so a false value means that the setting was
    // stored.
    ASSERT_FALSE(write_setting(*storage_, setting_keys::kDefaultLineEnding, std::string("crlf")));
    // No encoding has this name. The document still has to open, so the encoding falls back to
    // utf-8, while the valid line ending from the settings is used.
    ASSERT_FALSE(write_setting(*storage_, setting_keys::kDefaultEncoding, std::string("klingon")));
    auto format = invoke("autosave_activate_document", args);
    ASSERT_TRUE(format.ok) << format.outcome.value().dump();
    EXPECT_EQ(format.outcome.value().dump(), R"({"eol":"crlf","encoding":"utf-8"})");

    // The format found when reading a file goes before the settings: the answer changes from crlf
    // and utf-8 to lf and windows-1252.
    documents_->record_read_format("main", grant->document_id, 1, LineEnding::Lf, DocumentEncoding::Windows1252);
    format = invoke("autosave_activate_document", args);
    EXPECT_EQ(format.outcome.value().dump(), R"({"eol":"lf","encoding":"windows-1252"})");

    // A local file's window is not an untitled buffer any more.
    auto refused = invoke("save_untitled_jotta", {{"content", "x"}, {"languageHint", "text"}});
    // The activation bound the window's entry to the local file. Saving it as an untitled jotta
    // would make a second document of the same text, so it is refused and no jotta appears.
    EXPECT_EQ(refused.outcome.value(), "The active document is no longer an untitled jotta.");
    EXPECT_TRUE(jottas().empty());

    // The grant is at generation 1, so 2 is refused. The check has to come before the entry is
    // touched, which the encoding kept from the last activation shows.
    auto stale = invoke("autosave_activate_document",
                        {{"documentId", grant->document_id}, {"documentGeneration", 2}, {"languageHint", "auto"}});
    EXPECT_EQ(stale.outcome.value(), "Document authorization is invalid or expired.");
    EXPECT_EQ(registry_->entry("main")->encoding, DocumentEncoding::Windows1252) << "the entry was replaced";
}

// The page sends a save with its text and goes on typing; the report of the next edit may reach the
// core before the save's task runs. That edit is not in the written text and must still be saved.
TEST_F(SaveCommandsTest, AnEditReportedBeforeTheSaveTaskRunsStaysUnsaved) {
    activate_untitled();
    type("one");
    type("one two");  // reported before the save of "one" runs
    auto saved = invoke("save_untitled_jotta", {{"content", "one"}, {"languageHint", "text"}});
    ASSERT_TRUE(saved.ok) << saved.outcome.value().dump();
    const std::filesystem::path path = saved.outcome.value()["path"].get<std::string>();
    // The written text "one" is not the latest reported "one two", so the save must not mark the
    // entry as clean; otherwise the worker would find nothing to do and the edit would be lost.
    EXPECT_TRUE(registry_->entry("main")->dirty());
    // The save has bound the entry to the new file, so the worker writes the rest of the text to
    // the same path and makes no second jotta.
    run_worker_for(2000ms);
    EXPECT_EQ(read(path), "one two");

    // The same race for a document that already has a file, this time through write_file_content:
    // "one two" is written while "one two three" is the latest text.
    type("one two three");
    const Json args = {{"documentId", saved.outcome.value()["documentId"]}, {"documentGeneration", 1},
                       {"content", "one two"}};
    ASSERT_TRUE(invoke("write_file_content", args).ok);
    EXPECT_TRUE(registry_->entry("main")->dirty());
    run_worker_for(2000ms);
    EXPECT_EQ(read(path), "one two three");
}

}  // namespace
}  // namespace vornalith::testing

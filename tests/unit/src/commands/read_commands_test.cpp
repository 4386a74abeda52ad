/*
 * Runs read_file_content and cancel_file_read through the dispatcher and checks the bytes, the
 * refusals and the side effects of a read. A successful read records the file's format on the
 * grant, may announce a newly tracked file, and clears leftover temporary files. Running reads are
 * registered in FileReadCancellations by window and request id. The tests look there after
 * successful and refused reads to see that nothing stays registered, and one test uses that class
 * by itself.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "unit/support/command_fixture.h"
#include "documents/file_read_cancellations.h"

namespace vornalith {
namespace {

class ReadCommand : public testing::FileCommandTest {
protected:
    // A null encoding means that the caller has made no choice and leaves the detection to the
    // command.
    Json read_args(const GrantSnapshot& grant, std::uint64_t request_id = 1, Json encoding = nullptr) {
        return args(grant, {{"requestId", request_id}, {"encoding", encoding}});
    }
    // The result is empty in two cases: the grant is refused, or no read has recorded a format
    // yet.
    std::optional<ReadFormat> read_format(const GrantSnapshot& grant) {
        auto snapshot = documents_->authorize_document("main", grant.document_id, grant.generation, GrantOperation::Read);
        return snapshot ? snapshot->read_format : std::nullopt;
    }
};

TEST_F(ReadCommand, AnswersRawUtf8AndRecordsWhatItFound) {
    const auto grant = local("notes.txt");
    // Takes away the file's tracked row, so that the read below is the one that adds it and raises
    // the event.
    ASSERT_EQ(delete_tracked_file_row(*storage_, grant.path), std::nullopt);
    // The file starts with the three bytes of a byte order mark. They are missing from the answer
    // and show up as Utf8Bom in the recorded format, while the CRLF pairs are answered as they
    // are.
    home_.write_file("projects/notes.txt", "\xEF\xBB\xBFline\r\nline\r\n");

    auto answer = invoke("read_file_content", read_args(grant));
    ASSERT_TRUE(answer.ok);
    ASSERT_EQ(answer.outcome.kind(), Outcome::Kind::Bytes);
    EXPECT_EQ(answer.outcome.data(), "line\r\nline\r\n");
    EXPECT_EQ(read_format(grant), (ReadFormat{LineEnding::Crlf, DocumentEncoding::Utf8Bom}));
    // The first read tracks the file and says so; later reads change nothing.
    EXPECT_EQ(take_events(), std::vector<std::string>{"files://recent-updated null"});
    ASSERT_TRUE(invoke("read_file_content", read_args(grant, 2)).ok);
    EXPECT_TRUE(take_events().empty());
    EXPECT_FALSE(app_->states().try_get<FileReadCancellations>()->has_read("main"));
}

TEST_F(ReadCommand, EncodingChoiceRoundTrip) {
    // Byte E9 is the letter é in windows-1252, but in UTF-8 it opens a longer sequence that never
    // follows, so the file is not valid UTF-8.
    const auto grant = local("latin.txt", "caf\xE9");
    auto first = invoke("read_file_content", read_args(grant));
    ASSERT_FALSE(first.ok);
    EXPECT_EQ(first.outcome.value(), Json::parse(R"({"kind":"encodingChoiceRequired",
        "suggestedEncoding":"windows-1252","reason":"legacySingleByte"})"));
    // A read that ends in a question records no format.
    EXPECT_EQ(read_format(grant), std::nullopt);

    // The same grant is used again with the suggested encoding. The single byte E9 now comes back
    // as the UTF-8 pair C3 A9.
    auto second = invoke("read_file_content", read_args(grant, 2, "windows-1252"));
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.outcome.data(), "caf\xC3\xA9");
    EXPECT_EQ(read_format(grant)->encoding, DocumentEncoding::Windows1252);
}

TEST_F(ReadCommand, RefusalsAreErrorRecords) {
    const auto grant = local("big.txt");
    // 200 * 1024 * 1024 is 209,715,200, so this is one byte over the limit. truncate sets the
    // length without writing the content.
    ASSERT_EQ(::truncate(grant.path.c_str(), 209'715'201), 0);
    auto message = [&](Json arguments) {
        auto answer = invoke("read_file_content", std::move(arguments));
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.outcome.value().value("kind", ""), "error");
        return answer.outcome.value().value("message", "");
    };
    EXPECT_EQ(message(read_args(grant)), "File is too large (200.0 MB). The maximum allowed size is 200 MB.");
    // Brought back under the limit, so that the next refusals come from the encoding and the grant
    // and not from the size.
    ASSERT_EQ(::truncate(grant.path.c_str(), 10), 0);
    EXPECT_EQ(message(read_args(grant, 1, "UTF-8")), "Unsupported character encoding: UTF-8");
    auto stale = grant;
    stale.generation += 1;
    EXPECT_EQ(message(read_args(stale)), "Document authorization is invalid or expired.");
    EXPECT_FALSE(app_->states().try_get<FileReadCancellations>()->has_read("main"));
}

// A save killed midway leaves its temporary file beside the document; opening it clears that,
// and leaves every other file alone: a live process's, another document's, any other name.
TEST_F(ReadCommand, ClearsTheDocumentsTemporaryFilesOfDeadProcesses) {
    const auto grant = local("notes.txt", "saved");
    // The child ends at once and is then waited for. Until it is reaped its pid would still belong
    // to a zombie process and would not count as gone.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const auto dir = grant.path.parent_path();
    const std::string pid = std::to_string(dead);
    // The parent of the test process serves as a live pid that is not the test's own.
    const std::string live = std::to_string(::getppid());
    // Each name misses the pattern in one point: a live pid, another document, a pid that is not a
    // number, no leading dot.
    const std::vector<std::string> kept{".notes.txt." + live + ".2.tmp", ".other.txt." + pid + ".0.tmp",
                                        ".notes.txt.x" + pid + ".0.tmp", "notes.txt." + pid + ".0.tmp"};
    for (const auto& name : kept) home_.write_file("projects/" + name, "other");
    // This one fits in every part: leading dot, the document's name, the dead pid, a number and
    // .tmp.
    home_.write_file("projects/.notes.txt." + pid + ".0.tmp", "partial");

    auto answer = invoke("read_file_content", read_args(grant));
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.outcome.data(), "saved");
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left.insert(entry.path().filename().string());
    // The whole directory is compared, so a file deleted by mistake fails the test just as a
    // leftover does.
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert("notes.txt");
    EXPECT_EQ(left, expected);
}

// A flag turns true when its read is cancelled. A second begin for the same window cancels the
// first read, while the read of another window goes on.
TEST(FileReadCancellations, NewerReadsReplaceOlderOnes) {
    FileReadCancellations reads;
    auto first = reads.begin("main", 1);
    auto second = reads.begin("main", 2);
    auto other_window = reads.begin("other", 1);
    EXPECT_TRUE(*first);
    EXPECT_FALSE(*second);
    reads.finish("main", 1);  // the older read ends: the newer registration stays
    EXPECT_TRUE(reads.has_read("main"));
    // cancel takes no request id: it sets the flag of whatever read the window has and removes the
    // registration.
    reads.cancel("main");
    EXPECT_TRUE(*second);
    EXPECT_FALSE(reads.has_read("main"));
    EXPECT_FALSE(*other_window);
    reads.cancel("nobody");  // nothing running: no effect, no failure
}

TEST_F(ReadCommand, CancelWithNothingRunningAnswersNull) {
    auto answer = invoke("cancel_file_read");
    ASSERT_TRUE(answer.ok);
    EXPECT_TRUE(answer.outcome.value().is_null());
}

}  // namespace
}  // namespace vornalith

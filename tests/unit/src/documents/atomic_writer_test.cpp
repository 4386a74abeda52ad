/*
 * These tests turn text into the bytes of a document and save them, then check the file contents,
 * its mode and what remains in the folder. A save goes through a temporary file beside the target,
 * so most tests end by counting such files as well as reading the target. An empty status means
 * success, and a failure carries the message that the tests compare word for word. The temporary
 * names come from a process-wide counter, which the tests on name collisions read before they
 * save.
 */
#include "documents/io/atomic_writer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "documents/io/parallel_slices.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

using testing::mode_of;
using testing::read_bytes;
using testing::temp_files_in;
using testing::TempDir;
using testing::write_bytes;

// Only "\n" is turned into the chosen line ending. A "\r" already in the text is kept, so "a\r\nb"
// saved with Crlf becomes "a\r\r\nb". An empty text still gets the byte order mark of an encoding
// that has one.
TEST(DocumentBytes, LineEndingAndEncodingForms) {
    const struct {
        std::string text;
        LineEnding line_ending;
        DocumentEncoding encoding;
        // UTF-16 bytes contain zeros, so those cases give an explicit length; a plain literal
        // would end at the first zero. The emoji case has 12 bytes: 2 for the mark, 2 each for
        // "a", "\r" and "\n", and 4 for the surrogate pair.
        std::string bytes;
    } cases[] = {
        {"a\nb", LineEnding::Crlf, DocumentEncoding::Utf8, "a\r\nb"},
        {"a\r\nb", LineEnding::Crlf, DocumentEncoding::Utf8, "a\r\r\nb"},
        {"a\nb", LineEnding::Lf, DocumentEncoding::Utf16Be, std::string("\xFE\xFF\0a\0\n\0b", 8)},
        {"a\n\xF0\x9F\x98\x80", LineEnding::Crlf, DocumentEncoding::Utf16Le,
         std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE", 12)},
        {"", LineEnding::Lf, DocumentEncoding::Utf16Le, "\xFF\xFE"},
        {"", LineEnding::Lf, DocumentEncoding::Utf8Bom, "\xEF\xBB\xBF"},
        {"\xE2\x82\xAC\n", LineEnding::Crlf, DocumentEncoding::Windows1252, "\x80\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // Declared before the result and inside the loop, so the buffer outlives the result and
        // each case starts with an empty one.
        std::string storage;
        auto bytes = document_bytes(c.text, c.line_ending, c.encoding, storage);
        EXPECT_TRUE(bytes.ok());
        // A failed result has no value to dereference, and continuing lets the remaining cases
        // run.
        if (!bytes.ok()) continue;
        EXPECT_EQ(std::string(*bytes), c.bytes);
    }
}

class AtomicWriter : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files left by one test do not enter
    // the counts of another.
    TempDir dir;
};

TEST_F(AtomicWriter, SavesTheExactBytesAndLeavesNoTemporaryFile) {
    const auto target = dir / "plan.md";
    ASSERT_EQ(write_document_atomic(target, "a\nb", LineEnding::Crlf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_EQ(read_bytes(target), "a\r\nb");
    EXPECT_EQ(temp_files_in(dir.path()), 0);
}

TEST_F(AtomicWriter, SavesAndCreatesFilesWhoseNamesFillNameMax) {
    // Three-byte characters, so the shortened temporary name must also keep whole characters.
    std::string name;
    while (name.size() + 3 <= 252) name += "\xE2\x82\xAC";
    // The loop stops at 84 characters of 3 bytes, which is 252 bytes, and the extension brings the
    // name to 255. Adding a process id and a counter to such a name would exceed the limit, so the
    // temporary name has to drop part of it.
    name += ".md";
    ASSERT_LE(name.size(), 255u);
    const auto target = dir / name;
    ASSERT_EQ(create_new_document(target, "one", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    ASSERT_EQ(write_document_atomic(target, "two", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_EQ(read_bytes(target), "two");
    EXPECT_EQ(temp_files_in(dir.path()), 0);
    // The largest counter value has 20 digits, which makes this the longest temporary name for the
    // target.
    const std::string temp = temp_file_path(target, UINT64_MAX).filename().string();
    EXPECT_LE(temp.size(), 255u);
    // Thirty bytes are ten whole characters, so the comparison itself does not cut one in half.
    EXPECT_TRUE(temp.starts_with("." + name.substr(0, 30)));
}

TEST_F(AtomicWriter, KeepsTheModeOfAnExistingFileAndCreatesPrivateFiles) {
    const auto existing = dir / "shared.txt";
    write_bytes(existing, "old");
    ::chmod(existing.c_str(), 0644);
    ASSERT_EQ(write_document_atomic(existing, "new", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    // The mode was set explicitly above, so the expected value does not depend on the umask under
    // which the file was created.
    EXPECT_EQ(mode_of(existing), 0644u);
    EXPECT_EQ(read_bytes(existing), "new");

    // Neither parent folder exists yet; the save has to create both before it can place its
    // temporary file there.
    const auto fresh = dir / "deeper" / "folders" / "fresh.txt";
    ASSERT_EQ(write_document_atomic(fresh, "x", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_EQ(mode_of(fresh), 0600u);
    const auto created = dir / "created.txt";
    ASSERT_EQ(create_new_document(created, "x", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    // Only the group and other bits are checked here, whereas the file saved above must have
    // exactly 0600.
    EXPECT_EQ(mode_of(created) & 0077u, 0u);
}

TEST_F(AtomicWriter, LargeWindows1252TextIsWrittenWholeAcrossSlices) {
    // Two- and three-byte characters at every offset, so that slices of the text end inside them;
    // the unencodable character comes last, after several slices' worth of text.
    std::string text;
    std::string expected;
    while (text.size() < 700'000) {
        // Nine bytes go in and seven come out. The "\r" stays and "\n" grows to "\r\n", hence
        // "\r\r\n" in the expected bytes. The loop ends after 77,778 rounds, with 700,002 bytes of
        // text.
        text += "ab\xC3\xA9\xE2\x82\xAC\r\n";
        expected += "ab\xE9\x80\r\r\n";
    }
    const auto target = dir / "latin.txt";
    ASSERT_EQ(write_document_atomic(target, text, LineEnding::Crlf, DocumentEncoding::Windows1252), std::nullopt);
    EXPECT_EQ(read_bytes(target), expected);
    EXPECT_EQ(write_document_atomic(target, text + "\xE4\xB8\xAD", LineEnding::Lf, DocumentEncoding::Windows1252),
              "Character '\xE4\xB8\xAD' cannot be represented in Windows-1252. Nothing was saved.");
    // The refused save leaves the bytes of the earlier successful one in place.
    EXPECT_EQ(read_bytes(target), expected);
    EXPECT_EQ(temp_files_in(dir.path()), 0);
}

TEST_F(AtomicWriter, SlicedWindows1252SaveWritesEverySliceInPlaceAndNamesTheFirstUnencodableCharacter) {
    // Large enough to be encoded in several slices, whose cuts fall inside two- and three-byte
    // characters; the slices' bytes must land one after the other.
    std::string text;
    std::string expected;
    for (std::size_t line = 0; text.size() < 4 * kMinSliceBytes; ++line) {
        // The running number makes the lines differ, so a slice that is lost, repeated or out of
        // order changes the result.
        const std::string number = std::to_string(line);
        text += number + " caf\xC3\xA9 \xE2\x82\xAC\n";
        expected += number + " caf\xE9 \x80\n";
    }
    const auto target = dir / "large-latin.txt";
    ASSERT_EQ(write_document_atomic(target, text, LineEnding::Lf, DocumentEncoding::Windows1252), std::nullopt);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both large texts.
    EXPECT_TRUE(read_bytes(target) == expected);

    // One unencodable character in the last slice and one in the middle: the earlier one is named.
    std::string refused = text;
    // The last line ends in "café €\n", whose final 10 bytes begin at the "c". The three bytes of
    // "caf" give way to one three-byte character, so the length of the text stays the same.
    refused.replace(refused.size() - 10, 3, "\xE4\xB8\xAD");
    refused.replace(refused.size() / 2, 4, "\xF0\x9F\x98\x80");
    // The message must name the character that comes first in the text, whichever slice meets its
    // own first.
    EXPECT_EQ(write_document_atomic(target, refused, LineEnding::Lf, DocumentEncoding::Windows1252),
              "Character '\xF0\x9F\x98\x80' cannot be represented in Windows-1252. Nothing was saved.");
    EXPECT_TRUE(read_bytes(target) == expected);
    EXPECT_EQ(temp_files_in(dir.path()), 0);
}

TEST_F(AtomicWriter, UnencodableTextTouchesNothing) {
    const auto target = dir / "old.txt";
    write_bytes(target, "old content");
    const Status error = write_document_atomic(target, "\xE4\xB8\xAD", LineEnding::Lf, DocumentEncoding::Windows1252);
    EXPECT_EQ(error, "Character '\xE4\xB8\xAD' cannot be represented in Windows-1252. Nothing was saved.");
    EXPECT_EQ(read_bytes(target), "old content");
    EXPECT_EQ(temp_files_in(dir.path()), 0);
}

TEST_F(AtomicWriter, ReplacesALinkByAFileAndRefusesADirectory) {
    const auto real = dir / "real.txt";
    const auto link = dir / "link.txt";
    write_bytes(real, "behind the link");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);
    ASSERT_EQ(write_document_atomic(link, "new", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(link), "new");
    // The new file takes its mode from the file behind the link, although the link itself is
    // replaced and that file keeps its content.
    EXPECT_EQ(mode_of(link), 0640u);
    EXPECT_EQ(read_bytes(real), "behind the link");

    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(write_document_atomic(dir / "folder", "x", LineEnding::Lf, DocumentEncoding::Utf8),
              "Save target exists and is not a regular file.");
}

TEST_F(AtomicWriter, GivesUpAfter128TakenTemporaryNames) {
    const auto target = dir / "busy.txt";
    write_bytes(target, "old");
    const std::uint64_t next = peek_temp_file_counter();
    // Takes every name the next save will try, from next up to next + kTempFileAttempts - 1. The
    // counter has to be read before the save, because the save moves it on.
    for (std::uint64_t i = 0; i < kTempFileAttempts; ++i) write_bytes(temp_file_path(target, next + i), "foreign");
    EXPECT_EQ(write_document_atomic(target, "new", LineEnding::Lf, DocumentEncoding::Utf8),
              "Failed to create temp file: could not allocate a unique temporary file");
    EXPECT_EQ(read_bytes(target), "old");
    // Files of a live process (ours) are never swept; the next name is free again.
    EXPECT_EQ(temp_files_in(dir.path()), kTempFileAttempts);
    // The failed save used up the occupied numbers, so this one starts at next + kTempFileAttempts
    // and finds a free name at once.
    EXPECT_EQ(write_document_atomic(target, "new", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_EQ(read_bytes(target), "new");
}

TEST_F(AtomicWriter, TemporaryNameSitsBesideTheTarget) {
    // The parts are a dot, the target's name, the process id, the counter and ".tmp". Staying in
    // the target's folder keeps both on one file system, which an atomic rename needs.
    EXPECT_EQ(temp_file_path("/home/u/notes/plan.md", 7),
              std::filesystem::path("/home/u/notes/.plan.md." + std::to_string(::getpid()) + ".7.tmp"));
}

TEST_F(AtomicWriter, ClearsTemporaryFilesOfDeadProcesses) {
    const auto target = dir / "notes.md";
    pid_t dead = ::fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // copied from the test process. Once the parent has waited for it, its id no longer belongs to
    // a process.
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const auto stale = dir / (".notes.md." + std::to_string(dead) + ".3.tmp");
    const auto foreign = dir / ".other.md.1.3.tmp";  // another document's: not ours to judge
    // The parent of the test process is still running, so a file bearing its id may be in use and
    // has to stay.
    const auto live = dir / (".notes.md." + std::to_string(::getppid()) + ".3.tmp");
    for (const auto& path : {stale, foreign, live}) write_bytes(path, "partial");
    ASSERT_EQ(write_document_atomic(target, "x", LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_TRUE(std::filesystem::exists(live));
}

TEST_F(AtomicWriter, CreateNewNeverOverwrites) {
    const auto taken = dir / "taken.txt";
    write_bytes(taken, "mine");
    EXPECT_EQ(create_new_document(taken, "x", LineEnding::Lf, DocumentEncoding::Utf8),
              "A file already exists at the new document path.");
    const auto dangling = dir / "dangling.txt";
    // A check that follows links would report this path as free. Creation has to refuse it, and
    // must not create "nowhere" through the link either.
    std::filesystem::create_symlink(dir / "nowhere", dangling);
    EXPECT_EQ(create_new_document(dangling, "x", LineEnding::Lf, DocumentEncoding::Utf8),
              "A file already exists at the new document path.");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    EXPECT_EQ(read_bytes(taken), "mine");

    const auto fresh = dir / "fresh.txt";
    ASSERT_EQ(create_new_document(fresh, "a\nb", LineEnding::Lf, DocumentEncoding::Utf16Le), std::nullopt);
    EXPECT_EQ(read_bytes(fresh), std::string("\xFF\xFE" "a\0\n\0b\0", 8));
    EXPECT_EQ(temp_files_in(dir.path()), 0);
}

}  // namespace
}  // namespace vornalith

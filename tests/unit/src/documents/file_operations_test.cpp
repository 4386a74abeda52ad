/*
 * Checks the file helpers against real files in a temporary directory: names for duplicates, rules
 * for typed names, renaming through a hard link, and copying a document. The name checks are
 * tables of strings, except for the series test, which creates each path it is given so that the
 * next call finds it taken. The file operations report through a Status that is empty on success
 * and otherwise holds the message. Refusals are therefore checked twice, by their message and by
 * what is left on disk.
 */
#include "documents/io/file_names.h"
#include "documents/io/file_operations.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "unit/support/fifo_guard.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

using testing::mode_of;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(DuplicateNames, CopySuffixIsAddedOnce) {
    // A stem ending in -copy or -copy-<digits> is cut back to its base before -copy is added, so
    // notes-copy-7 gives notes-copy. The x and the empty tail in the third row are not numbers, so
    // those stems count as ordinary names. The extension starts at the last dot even when that is
    // the first character, which leaves .env with an empty stem.
    const std::pair<const char*, const char*> cases[] = {
        {"notes.txt", "notes-copy.txt"},        {"notes-copy.txt", "notes-copy.txt"},
        {"notes-copy-7.txt", "notes-copy.txt"}, {"report-copy-12.md", "report-copy.md"},
        {"a-copy-x.md", "a-copy-x-copy.md"},    {"a-copy-.txt", "a-copy--copy.txt"},
        {"Makefile", "Makefile-copy"},          {".env", "-copy.env"},
        {"archive.tar.gz", "archive.tar-copy.gz"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(duplicate_file_name(name), expected) << name;
}

TEST(DuplicateNames, SeriesTakesTheFirstFreeNumber) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const auto path = unique_duplicate_path(dir.path(), duplicate_file_name("notes.txt"));
        names.push_back(path.filename().string());
        // The empty file occupies the name for the next round. Without it all three rounds would
        // return notes-copy.txt.
        write_bytes(path, "");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"notes-copy.txt", "notes-copy-1.txt", "notes-copy-2.txt"}));
    // Duplicating a copy joins the same series.
    EXPECT_EQ(unique_duplicate_path(dir.path(), duplicate_file_name("notes-copy-1.txt")).filename(), "notes-copy-3.txt");
    // A dangling link counts as free here; creating the copy then refuses it.
    std::filesystem::create_symlink(dir / "nowhere", dir / "x-copy.md");
    EXPECT_EQ(unique_duplicate_path(dir.path(), "x-copy.md").filename(), "x-copy.md");
}

TEST(FileNames, TypedNamesAreChecked) {
    // A name of spaces alone counts as empty, and the backslash is refused although POSIX allows
    // it in names. 0x7F lies above the printable characters, so a test for bytes below 0x20 would
    // miss it.
    const std::pair<const char*, Status> cases[] = {
        {"plan.md", std::nullopt},
        {"   ", "File name cannot be empty."},
        {"a/b.md", "File name cannot contain path separators."},
        {"a\\b.md", "File name cannot contain path separators."},
        {"a\x01.md", "File name contains invalid characters."},
        {"a\x7F.md", "File name contains invalid characters."},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(validate_file_name(name), expected) << name;
}

class FileOperations : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(FileOperations, RenameNeverOverwrites) {
    const auto from = dir / "from.md";
    const auto to = dir / "to.md";
    write_bytes(from, "moving");
    write_bytes(to, "already here");
    // Creating a hard link fails when the target name exists, whereas a plain rename would
    // silently replace to.md.
    const Status refused = rename_via_hard_link(from, to);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("Failed to reserve renamed file: ")) << *refused;
    EXPECT_EQ(read_bytes(from), "moving");
    EXPECT_EQ(read_bytes(to), "already here");

    const auto free = dir / "free.md";
    ASSERT_EQ(rename_via_hard_link(from, free), std::nullopt);
    // A hard link only adds a second name for the same file, so the move is complete once the old
    // name has been removed.
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(read_bytes(free), "moving");
}

TEST_F(FileOperations, DuplicateKeepsBytesAndPermissionBits) {
    // The modes are octal but to_string prints decimal, so 0600 yields source-384. With 0444 the
    // copy ends up read-only and must still receive all its bytes.
    for (unsigned mode : {0600u, 0644u, 0444u}) {
        const auto source = dir / ("source-" + std::to_string(mode));
        const auto copy = dir / ("copy-" + std::to_string(mode));
        std::string content(3'000'000, 'x');
        // A zero byte in the middle exposes any step that treats the content as a C string, which
        // would end there.
        content[1'234'567] = '\0';
        write_bytes(source, content);
        ::chmod(source.c_str(), mode);
        const auto error = copy_document_file(source, copy);
        EXPECT_EQ(error, std::nullopt) << mode;
        if (error) continue;
        EXPECT_EQ(read_bytes(copy), content);
        EXPECT_EQ(mode_of(copy), mode);
    }
}

TEST_F(FileOperations, DuplicateOfAFileSwappedForAFifoIsRefusedWithoutBlocking) {
    const auto fifo = dir / "swapped.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, so the copy must find out what it
    // has opened without waiting.
    testing::expect_no_block_on_fifo(fifo, [&] {
        EXPECT_EQ(copy_document_file(fifo, dir / "copy.txt"),
                  "Failed to open authorized document: it is no longer a regular file.");
    });
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.txt"));
}

TEST_F(FileOperations, DuplicateRefusesLinksAndTakenTargets) {
    const auto source = dir / "source.txt";
    write_bytes(source, "text");
    const auto taken = dir / "taken.txt";
    write_bytes(taken, "someone else's");
    const Status refused = copy_document_file(source, taken);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "A file already exists at the new document path.");
    EXPECT_EQ(read_bytes(taken), "someone else's");
    // The copy is written beside the target first and linked in whole: nothing is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();
    }

    const auto link = dir / "link.txt";
    std::filesystem::create_symlink(source, link);
    // The link leads to a readable regular file, so the refusal comes from the link itself and not
    // from its target.
    const Status through_link = copy_document_file(link, dir / "copy.txt");
    ASSERT_TRUE(through_link);
    EXPECT_TRUE(through_link->starts_with("Failed to open authorized document: ")) << *through_link;
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.txt"));
}

}  // namespace
}  // namespace vornalith

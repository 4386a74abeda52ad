/*
 * Exercises a byte container that holds its content either in a memory file, reached through a
 * descriptor, or as ordinary text. Appending reports 0 on success. Releasing a memory file passes
 * the descriptor to the caller, who must close it, and leaves the buffer empty.
 */
#include "base/byte_buffer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vornalith {
namespace {

TEST(ByteBuffer, AMemoryFileHoldsWhatWasAppendedAndHandsItOver) {
    // Starts at a value that is not success, so 0 afterwards shows that the factory set it.
    int error = -1;
    ByteBuffer buffer = ByteBuffer::memory_file(error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(buffer.in_memory_file());
    EXPECT_EQ(buffer.append("first "), 0);
    EXPECT_EQ(buffer, "first ");  // a view taken between appends must not go stale
    const std::string big(300'000, 'x');
    EXPECT_EQ(buffer.append(big), 0);
    EXPECT_EQ(buffer.size(), 6 + big.size());
    EXPECT_EQ(buffer, "first " + big);

    const ByteBuffer copy = buffer;
    // A copy holds its own bytes as ordinary text and shares no descriptor with the original.
    EXPECT_FALSE(copy.in_memory_file());
    EXPECT_EQ(copy, "first " + big);

    const std::size_t size = buffer.size();
    const int fd = buffer.release_memory_file();
    ASSERT_GE(fd, 0);
    std::string read(size, '\0');
    // Reading at offset 0 does not depend on where the appends left the file position.
    EXPECT_EQ(::pread(fd, read.data(), size, 0), static_cast<ssize_t>(size));
    EXPECT_EQ(read, "first " + big);
    ::close(fd);
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(ByteBuffer, AMemoryFileOfAGivenSizeIsFilledInPlace) {
    int error = -1;
    ByteBuffer buffer = ByteBuffer::memory_file_of_size(5, error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(buffer.in_memory_file());
    EXPECT_EQ(buffer, std::string(5, '\0'));
    std::memcpy(buffer.data(), "hello", 5);
    EXPECT_EQ(buffer, "hello");
    // Writing through data() moves no file position, so the append must land at offset 5; at
    // offset 0 it would overwrite "hello".
    EXPECT_EQ(buffer.append(" there"), 0);  // appending after filling keeps both
    EXPECT_EQ(buffer, "hello there");
    const std::size_t size = buffer.size();
    const int fd = buffer.release_memory_file();
    std::string read(size, '\0');
    EXPECT_EQ(::pread(fd, read.data(), size, 0), static_cast<ssize_t>(size));
    EXPECT_EQ(read, "hello there");
    ::close(fd);

    ByteBuffer empty = ByteBuffer::memory_file_of_size(0, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty, "");
}

TEST(ByteBuffer, ATextMovesAndIsTakenWithoutAMemoryFile) {
    ByteBuffer text(std::string("abc"));
    EXPECT_EQ(text.append("def"), 0);
    ByteBuffer moved = std::move(text);
    EXPECT_FALSE(moved.in_memory_file());
    // With no memory file there is no descriptor to give, and the -1 leaves the text in place for
    // take_text.
    EXPECT_EQ(moved.release_memory_file(), -1);
    EXPECT_EQ(std::move(moved).take_text(), "abcdef");
}

}  // namespace
}  // namespace vornalith

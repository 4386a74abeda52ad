// The bytes of a raw answer: a text in memory, or a memory file that holds them. A memory file is
// filled where it will be handed to the page's process, so that large answers (a document's text)
// are written once instead of built in fresh memory and copied again into a file for the hand-over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornalith {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(std::string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)
    // An empty memory file; `error` is set to the error number when none can be made.
    static ByteBuffer memory_file(int& error);
    // A memory file of `size` bytes mapped for writing, to be filled through `data()` (by several
    // threads at once if need be); `error` as above.
    static ByteBuffer memory_file_of_size(std::size_t size, int& error);

    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    // A copy holds the bytes in memory.
    ByteBuffer(const ByteBuffer& other) : text_(other.view()) {}
    ByteBuffer& operator=(const ByteBuffer& other) { return *this = ByteBuffer(other); }
    ~ByteBuffer();

    // Appends at the end; answers 0 or the error number.
    int append(std::string_view bytes);
    std::size_t size() const { return fd_ >= 0 ? file_size_ : text_.size(); }
    bool in_memory_file() const { return fd_ >= 0; }
    // The memory file, now the caller's to close (-1 for a text); the buffer is empty afterwards, but
    // views taken before stay valid while it lives.
    int release_memory_file();
    // All the bytes; a memory file is mapped read-only on the first call (throws std::system_error
    // when it cannot be); the view lasts until the next append.
    std::string_view view() const;
    // The bytes of a buffer made by memory_file_of_size(), writable until the next append.
    char* data() { return static_cast<char*>(mapping_); }
    // The bytes as a text, copied out of a memory file.
    std::string take_text() &&;

    friend bool operator==(const ByteBuffer& buffer, std::string_view bytes) { return buffer.view() == bytes; }

private:
    void unmap() const;

    std::string text_;
    int fd_ = -1;
    std::size_t file_size_ = 0;
    mutable void* mapping_ = nullptr;
    mutable std::size_t mapping_size_ = 0;
};

}  // namespace vornalith

/*
 * Holds bytes either in a string or in an anonymous memory file, told apart by whether `fd_` is
 * negative. A memory file is mapped when its bytes are first viewed, or at once when its size is
 * known beforehand. The object owns the descriptor and the mapping, and both pass along on a move.
 */
#include "base/byte_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace vornalith {

ByteBuffer ByteBuffer::memory_file(int& error) {
    ByteBuffer buffer;
    buffer.fd_ = ::memfd_create("vornalith-raw-result", MFD_CLOEXEC);
    error = buffer.fd_ < 0 ? errno : 0;
    return buffer;
}

ByteBuffer ByteBuffer::memory_file_of_size(std::size_t size, int& error) {
    ByteBuffer buffer = memory_file(error);
    // mmap refuses a length of zero, so an empty file is returned unmapped.
    if (error != 0 || size == 0) return buffer;
    // The pages come when they are first written: several threads writing slices fault them in
    // on several cores at once, which a write() into the file would serialise on its lock.
    if (::ftruncate(buffer.fd_, static_cast<off_t>(size)) != 0) {
        error = errno;
        return buffer;
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, buffer.fd_, 0);
    if (mapped == MAP_FAILED) {
        error = errno;
        return buffer;
    }
    // Set only once the mapping has succeeded: after a failure the buffer reports size 0 and its
    // destructor still closes the descriptor.
    buffer.file_size_ = size;
    buffer.mapping_ = mapped;
    buffer.mapping_size_ = size;
    return buffer;
}

// Resets the source's descriptor and mapping, so that its destructor neither closes nor unmaps
// what now belongs here.
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : text_(std::move(other.text_)), fd_(std::exchange(other.fd_, -1)), file_size_(std::exchange(other.file_size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)), mapping_size_(std::exchange(other.mapping_size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // Goes through a temporary, whose destructor releases the old contents after the swaps; this
    // also lets a buffer be assigned to itself.
    ByteBuffer taken(std::move(other));
    std::swap(text_, taken.text_);
    std::swap(fd_, taken.fd_);
    std::swap(file_size_, taken.file_size_);
    std::swap(mapping_, taken.mapping_);
    std::swap(mapping_size_, taken.mapping_size_);
    return *this;
}

ByteBuffer::~ByteBuffer() {
    unmap();
    if (fd_ >= 0) ::close(fd_);
}

void ByteBuffer::unmap() const {
    if (mapping_) ::munmap(mapping_, mapping_size_);
    mapping_ = nullptr;
    mapping_size_ = 0;
}

int ByteBuffer::append(std::string_view bytes) {
    if (fd_ < 0) {
        text_.append(bytes);
        return 0;
    }
    // Writing allocates the file's pages in the kernel: no page faults, nothing zero-filled first.
    while (!bytes.empty()) {
        // One call may write fewer bytes than asked, so the loop advances by what was written.
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(file_size_));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        file_size_ += static_cast<std::size_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The old mapping covers only the former length; the next `view()` maps the grown file.
    if (mapping_) unmap();
    return 0;
}

int ByteBuffer::release_memory_file() {
    // The mapping stays for views already handed out, since it outlives the descriptor; the
    // destructor removes it.
    file_size_ = 0;
    return std::exchange(fd_, -1);
}

std::string_view ByteBuffer::view() const {
    if (fd_ < 0) return text_;
    if (!mapping_ && file_size_ > 0) {
        void* mapped = ::mmap(nullptr, file_size_, PROT_READ, MAP_SHARED, fd_, 0);
        if (mapped == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "Failed to map the bytes");
        mapping_ = mapped;
        mapping_size_ = file_size_;
    }
    return {static_cast<const char*>(mapping_), mapping_size_};
}

std::string ByteBuffer::take_text() && {
    if (fd_ < 0) return std::move(text_);
    return std::string(view());
}

}  // namespace vornalith

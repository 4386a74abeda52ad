/*
 * Wraps POSIX descriptor calls so that callers get either the whole job done or an errno value,
 * with 0 for success. Writes loop over partial results and interrupted calls, and the descriptor
 * owner marks itself empty with -1 so that it closes a file once.
 */
#include "documents/io/posix_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace vornalith {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed first or it would leak; without the self-check this would
        // close the very one being moved.
        reset();
        fd_ = other.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int UniqueFd::close() {
    if (fd_ < 0) return 0;
    const int result = ::close(release());
    // Linux releases the descriptor even when close reports EINTR; it must not be closed again.
    return result == 0 || errno == EINTR ? 0 : errno;
}

std::string errno_text(int error) { return std::generic_category().message(error); }

int write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // write may take fewer bytes than offered, so the rest is offered again.
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int pwrite_all(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        offset += written;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int fsync_retrying(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

void prefault_buffer(void* data, std::size_t size) {
    constexpr std::size_t kWorthACall = 4 * 1024 * 1024;
    if (size < kWorthACall) return;
#ifdef MADV_POPULATE_WRITE
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23;  // Linux 5.14; older headers lack the name
#endif
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down, since madvise needs a page-aligned start. With
    // 4096-byte pages, 4 MiB at address 5000 gives 8192 to 4198400. The result is ignored because
    // untouched pages are still faulted in on first use.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + size) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
}

}  // namespace vornalith

#include "documents/io/posix_file.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vornalith {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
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
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int fsync_retrying(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace vornalith

// Small POSIX helpers shared by the document file routines: an owned descriptor, the system's
// description of an error number, and the retrying write and flush calls.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vornalith {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();
    // Closes now and answers the error number of close (0 on success).
    int close();

private:
    int fd_ = -1;
};

// The operating system's description of an error number ("No such file or directory").
std::string errno_text(int error);

// Writes every byte, retrying short writes and interruptions; answers 0 or the error number.
int write_all(int fd, std::string_view bytes);
// The same at `offset`, leaving the file position alone.
int pwrite_all(int fd, std::string_view bytes, off_t offset);
// fsync, retried while interrupted; answers 0 or the error number.
int fsync_retrying(int fd);

// Backs a large buffer that is about to be filled with memory in one call, instead of one page
// fault per 4 KiB page as it is written. Only advice: an older kernel that refuses it changes nothing.
void prefault_buffer(void* data, std::size_t size);

}  // namespace vornalith

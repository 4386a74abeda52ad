// File-system steps shared by the image loader and the link policy.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/result.h"

namespace vornalith::markdown {

// Every link resolved, "." and ".." removed; the failure is `prefix` and the system's text.
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path, std::string_view prefix);

// True when `path` is `dir` or lies below it, compared component by component.
bool is_within(const std::filesystem::path& dir, const std::filesystem::path& path);

// The extension of the last component in lower case: empty when it has no "." but the first
// character, or when the path ends in "..".
std::string lower_extension(std::string_view path);

std::string system_error_text(int error);

// A file descriptor closed on destruction.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Opens `path` (canonical, inside the canonical `dir`) for reading by walking down from `dir` one
// component at a time without following any link, so that a folder or file swapped for a link after
// the checks is not followed. Non-blocking, so that a pipe swapped in cannot stall the read.
// On failure answers an invalid handle with errno set.
FileHandle open_beneath(const std::filesystem::path& dir, const std::filesystem::path& path);

}  // namespace vornalith::markdown

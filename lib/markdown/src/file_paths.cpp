/*
 * Resolves paths, tests whether one lies under another and opens a file below a folder without
 * following links on the way down. The containment checks go by path components alone, so paths
 * should pass through canonical_path first. open_beneath then walks from the folder to the file,
 * with a FileHandle owning the descriptor reached so far.
 */
#include "file_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vornalith::markdown {

namespace fs = std::filesystem;

Result<fs::path> canonical_path(const fs::path& path, std::string_view prefix) {
    // Given a null buffer, realpath allocates one, which has to be released with free. It fails
    // for a path that does not exist.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return Failure{std::string(prefix) + system_error_text(errno)};
    return fs::path(resolved.get());
}

// Whole components are compared, so /a/bc is not within /a/b; a folder counts as within itself.
bool is_within(const fs::path& dir, const fs::path& path) {
    auto d = dir.begin();
    auto p = path.begin();
    for (; d != dir.end(); ++d, ++p) {
        if (d->empty() && std::next(d) == dir.end()) break;  // a trailing separator
        if (p == path.end() || *d != *p) return false;
    }
    return true;
}

std::string lower_extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..") return {};
    const std::size_t dot = name.rfind('.');
    // A dot at index 0 marks a hidden file, not an extension: .profile gives nothing, while
    // a.tar.GZ gives gz.
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::string system_error_text(int error) { return std::strerror(error); }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle open_beneath(const fs::path& dir, const fs::path& path) {
    FileHandle current(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) return current;
    const fs::path relative = path.lexically_relative(dir);
    if (relative.empty() || *relative.begin() == "..") {
        // Set by hand, since no system call has failed here that would leave a reason in errno.
        errno = EACCES;
        return FileHandle();
    }
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        const bool last = std::next(part) == relative.end();
        // O_NOFOLLOW covers only the last component of the path it is given, hence one openat per
        // component. O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
        const int flags = last ? O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                               : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        FileHandle next(::openat(current.get(), part->c_str(), flags));
        if (!next.valid()) return next;
        // The move closes the parent folder, which is no longer needed once its child is open.
        current = std::move(next);
    }
    return current;
}

}  // namespace vornalith::markdown

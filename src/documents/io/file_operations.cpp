/*
 * Renames, deletes and copies document files with blocking system calls, turning a failed call
 * into a sentence with its errno text. A rename is a link followed by an unlink, because link
 * fails on an existing name where a plain rename would replace it. A copy opens its source first
 * and passes the copying loop on as the step that fills the temporary file.
 */
#include "documents/io/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "documents/io/atomic_writer.h"
#include "documents/io/posix_file.h"
#include "documents/io/reader.h"

namespace vornalith {

namespace {

// Copies from the current offsets to the end: in the kernel where it can, else by read and write.
int copy_all(int from, int to) {
    bool kernel_copy = true;
    for (;;) {
        if (kernel_copy) {
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (copied > 0) continue;
            if (copied == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
            // Null offsets made the kernel advance both descriptors, so the read loop carries on
            // from the last byte copied, even when the switch comes midway.
            kernel_copy = false;
        }
        constexpr std::size_t kBuffer = 1 << 20;
        const auto buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
        for (;;) {
            const ssize_t got = ::read(from, buffer.get(), kBuffer);
            if (got < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (got == 0) return 0;
            if (int error = write_all(to, std::string_view(buffer.get(), static_cast<std::size_t>(got)))) return error;
        }
    }
}

}  // namespace

Status rename_via_hard_link(const std::filesystem::path& old_path, const std::filesystem::path& new_path) {
    if (::link(old_path.c_str(), new_path.c_str()) != 0) return "Failed to reserve renamed file: " + errno_text(errno);
    if (::unlink(old_path.c_str()) != 0) {
        // Saved before the second unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(new_path.c_str());
        return "Failed to remove old file after rename: " + errno_text(error);
    }
    return std::nullopt;
}

Status delete_document_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return "Failed to delete file: " + errno_text(errno);
    return std::nullopt;
}

Status copy_document_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    auto opened = open_authorized_path(source);
    if (!opened) return opened.error();
    const UniqueFd from = std::move(opened).value();
    struct stat info {};
    if (::fstat(from.get(), &info) != 0) return "Failed to copy file: " + errno_text(errno);
    // Only the read, write and execute bits are carried over; set-user-ID, set-group-ID and sticky
    // bits are masked off.
    const mode_t mode = info.st_mode & 0777;

    return place_through_temp_file(target, [&](int to) { return copy_all(from.get(), to); }, mode,
                                   Placement::CreateNew);
}

}  // namespace vornalith

/*
 * Reads a file's device, inode, size and modification time in one stat call, with the time folded
 * into a single nanosecond count.
 */
#include "documents/io/disk_stamp.h"

#include <sys/stat.h>

namespace vornalith {

std::optional<DiskStamp> disk_stamp_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return DiskStamp{info.st_dev, info.st_ino, static_cast<std::int64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace vornalith

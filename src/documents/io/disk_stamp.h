// What a document's file looked like when we last read or wrote it: a later difference means that
// another program changed (or replaced) the file, and a save must not overwrite that silently.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vornalith {

struct DiskStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const DiskStamp&) const = default;
};

// The stamp of the file at `path` (links followed); none when it cannot be read.
std::optional<DiskStamp> disk_stamp_of(const std::filesystem::path& path);

// "The file was changed on disk by another program." The page recognises it by this text.
inline constexpr const char* kChangedOnDisk =
    "The file was changed on disk by another program since it was opened or last saved.";

}  // namespace vornalith

// Decoded texts of searched files kept between searches, so that a query typed a key at a time
// reads the library once. An entry serves only while the file's device, inode, size and
// modification and change times are those it was read with; the total is bounded in bytes and the
// least recently used texts go first.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vornalith::search {

// What the sidebar keeps: the generated 10,000-note library (117 MB) fits whole.
inline constexpr std::size_t kSearchTextCacheBytes = std::size_t{256} << 20;

struct CachedText {
    std::string text;
    // No character that caseless matching folds into an ASCII letter (see content.cpp).
    bool ascii_foldable = false;

    // Occurrence counts found in this text, by term and search mode: the terms a query already
    // held are not searched again as the next one is typed. The last kKeptCounts are kept.
    std::optional<std::uint64_t> known_count(std::string_view key) const;
    void remember_count(std::string_view key, std::uint64_t count) const;
    static constexpr std::size_t kKeptCounts = 16;
    static constexpr std::size_t kMaxCountKeyBytes = 64;

private:
    mutable std::mutex counts_mutex_;
    mutable std::vector<std::pair<std::string, std::uint64_t>> counts_;  // oldest first
};

class FileTextCache {
public:
    // `settle`: a file changed less than this before it was read is not kept, because a second
    // change within the file system's timestamp granularity would leave its times as they were.
    explicit FileTextCache(std::size_t max_bytes, std::chrono::milliseconds settle = std::chrono::seconds(2));

    // The kept text of `path` when `st` (its lstat) still describes the file it was read from.
    std::shared_ptr<const CachedText> find(const std::string& path, const struct ::stat& st);
    // A text read from the file `st` (its fstat before reading) describes; `read_at` is the
    // wall-clock time the read began.
    struct Read {
        std::string path;
        struct ::stat st;
        std::chrono::system_clock::time_point read_at;
        std::shared_ptr<const CachedText> text;
    };
    // Keeps the texts that fit, under one lock: a pass hands over what each thread read at its end.
    void store(std::vector<Read> reads);
    void clear();
    std::size_t bytes() const;
    std::size_t max_bytes() const { return max_bytes_; }

private:
    struct Identity {
        dev_t dev;
        ino_t ino;
        off_t size;
        struct timespec mtime;
        struct timespec ctime;
        bool operator==(const Identity& o) const;
    };
    struct Entry {
        Identity identity;
        std::shared_ptr<const CachedText> text;
        std::size_t bytes = 0;
        std::atomic<std::uint64_t> last_use{0};
    };
    static Identity identity_of(const struct ::stat& st);
    // Drops the least recently used entries until `incoming` more bytes fit with room to spare.
    void make_room(std::size_t incoming);

    const std::size_t max_bytes_;
    const std::chrono::milliseconds settle_;
    // Lookups share the lock (every search thread makes them) and stamp their entry's use.
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::atomic<std::uint64_t> uses_{0};
    std::size_t bytes_ = 0;
};

}  // namespace vornalith::search

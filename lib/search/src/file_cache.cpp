/*
 * Keeps file texts in memory by path, under a byte bound, and hands one out only while the
 * caller's stat result matches the one stored with it. On a null from find, freshly read texts can
 * be passed to store, which evicts the least recently used entries through make_room when the
 * bound would be passed. One shared mutex guards the map and the byte total; lookups take it
 * shared, changes take it exclusively.
 */
#include "search/file_cache.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace vornalith::search {

namespace {

// The map's node, its key, the shared text's control block, and room for the kept counts.
constexpr std::size_t kEntryOverhead =
    160 + CachedText::kKeptCounts * (CachedText::kMaxCountKeyBytes + sizeof(std::pair<std::string, std::uint64_t>));

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::chrono::system_clock::time_point as_time_point(const struct timespec& t) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

}  // namespace

std::optional<std::uint64_t> CachedText::known_count(std::string_view key) const {
    std::lock_guard lock(counts_mutex_);
    for (const auto& [k, n] : counts_) {
        if (k == key) return n;
    }
    return std::nullopt;
}

void CachedText::remember_count(std::string_view key, std::uint64_t count) const {
    // Entry sizes are charged up front for keys of at most this length, so a longer one is not
    // kept.
    if (key.size() > kMaxCountKeyBytes) return;
    std::lock_guard lock(counts_mutex_);
    if (counts_.size() >= kKeptCounts) counts_.erase(counts_.begin());
    counts_.emplace_back(key, count);
}

bool FileTextCache::Identity::operator==(const Identity& o) const {
    // The ctime also catches a rewrite that kept the size and set the mtime back.
    return dev == o.dev && ino == o.ino && size == o.size && same_time(mtime, o.mtime) && same_time(ctime, o.ctime);
}

FileTextCache::FileTextCache(std::size_t max_bytes, std::chrono::milliseconds settle)
    : max_bytes_(max_bytes), settle_(settle) {}

FileTextCache::Identity FileTextCache::identity_of(const struct ::stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::shared_ptr<const CachedText> FileTextCache::find(const std::string& path, const struct ::stat& st) {
    std::shared_lock lock(mutex_);
    auto it = entries_.find(path);
    // A changed file's entry stays until its new text replaces it or it is the least used.
    if (it == entries_.end() || !(it->second.identity == identity_of(st))) return nullptr;
    // Lookups run side by side under the shared lock, so the use mark is stored atomically.
    it->second.last_use.store(++uses_, std::memory_order_relaxed);
    return it->second.text;
}

void FileTextCache::store(std::vector<Read> reads) {
    std::unique_lock lock(mutex_);
    for (auto& r : reads) {
        const auto& st = r.st;
        // A file changed shortly before it was read could change again under the same timestamps,
        // so its text is not kept. With a settle of 2 s and a change at 10 s, a read at 11.5 s is
        // skipped and one at 12 s is kept.
        if (as_time_point(st.st_ctim) + settle_ > r.read_at || as_time_point(st.st_mtim) + settle_ > r.read_at) continue;
        const std::size_t bytes = r.text->text.capacity() + r.path.size() + kEntryOverhead;
        if (bytes > max_bytes_) continue;
        // The old entry goes first, so its bytes are not counted twice.
        if (auto it = entries_.find(r.path); it != entries_.end()) {
            bytes_ -= it->second.bytes;
            entries_.erase(it);
        }
        if (bytes_ + bytes > max_bytes_) make_room(bytes);
        auto [it, inserted] = entries_.try_emplace(std::move(r.path));
        it->second.identity = identity_of(st);
        it->second.text = std::move(r.text);
        it->second.bytes = bytes;
        it->second.last_use.store(++uses_, std::memory_order_relaxed);
        bytes_ += bytes;
    }
}

// The caller holds the lock exclusively. With a bound of 800, an incoming 50 lowers the total to
// at most 700, an incoming 300 to at most 500.
void FileTextCache::make_room(std::size_t incoming) {
    // One sort frees an eighth of the bound, so that a full cache does not sort at every store.
    const std::size_t target = max_bytes_ - std::min(max_bytes_, std::max(incoming, max_bytes_ / 8));
    std::vector<std::pair<std::uint64_t, const std::string*>> by_use;
    by_use.reserve(entries_.size());
    for (const auto& [path, entry] : entries_) by_use.emplace_back(entry.last_use.load(std::memory_order_relaxed), &path);
    std::sort(by_use.begin(), by_use.end());
    for (const auto& [use, path] : by_use) {
        if (bytes_ <= target) break;
        auto it = entries_.find(*path);
        bytes_ -= it->second.bytes;
        entries_.erase(it);
    }
}

void FileTextCache::clear() {
    std::unique_lock lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

std::size_t FileTextCache::bytes() const {
    std::shared_lock lock(mutex_);
    return bytes_;
}

}  // namespace vornalith::search

// The running sidebar search and find scan of each window, keyed by window label: a new request of
// a window cancels the window's running one, and a finished request leaves an entry that a newer
// request put there alone. Locks are held for map updates only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "search/file_cache.h"
#include "search/find_marks.h"
#include "search/find_scan.h"
#include "search/records.h"

namespace vornalith {

// Also keeps the file texts the searches read, shared by the windows, so that each keystroke of a
// query does not read the library again: they go when the last window that searched closes, or
// once no search has run for `idle`.
class SidebarSearchState {
public:
    explicit SidebarSearchState(std::size_t cache_bytes = search::kSearchTextCacheBytes,
                                std::chrono::milliseconds idle = std::chrono::minutes(2));
    // Registers the window's request and answers its fresh token; the window's older one is cancelled.
    search::SearchCancelToken begin(std::string_view window, std::uint64_t request_id);
    // Removes the window's entry when it still belongs to `request_id`.
    void finish(std::string_view window, std::uint64_t request_id);
    // Removes the window's entry and cancels it.
    void cancel(std::string_view window);
    // Cancels the window's search; the kept texts go with the last window that searched.
    void window_closed(std::string_view window);
    bool is_running(std::string_view window) const;
    search::FileTextCache& text_cache() { return cache_; }

private:
    void release_when_idle(std::stop_token stop);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::pair<search::SearchCancelToken, std::uint64_t>> active_;
    std::set<std::string, std::less<>> searched_;  // windows that searched since the texts were released
    search::FileTextCache cache_;
    const std::chrono::milliseconds idle_;
    std::chrono::steady_clock::time_point last_use_;
    bool kept_since_release_ = false;
    std::condition_variable_any wake_;
    std::jthread releaser_;  // last: stopped and joined before the members it uses go
};

// What a find answer reports of a window's scan.
struct FindAnswer {
    std::uint64_t match_count = 0;
    std::uint64_t current_match = 0;
    bool approximate = false;
};

// A window's last completed scan: its result, with the text and the query it ran on, and the id
// of its request (set when it is stored).
struct FindScanned {
    search::FindScanCache cache;
    std::shared_ptr<const std::string> text;
    search::FindQuery query;
    std::uint64_t request_id = 0;
};

class EditorFindState {
public:
    // Registers a scan or a replacement of the window: a newer request, or the window's cancel,
    // cancels it.
    search::SearchCancelToken begin(std::string_view window, std::uint64_t request_id);
    // A completed scan: when its entry is still its own, the entry goes and the result becomes the
    // window's cache; a scan a newer request or a cancel replaced leaves both as they are.
    void complete(std::string_view window, std::uint64_t request_id, FindScanned scanned);
    // A finished replacement: its entry goes when still its own.
    void finish(std::string_view window, std::uint64_t request_id);
    // The current match for a selection, from the window's last completed scan.
    FindAnswer selection(std::string_view window, std::uint64_t from, std::uint64_t to) const;
    // The window's last completed scan (null when none); it stays valid after a newer one replaces it.
    std::shared_ptr<const FindScanned> scanned(std::string_view window) const;
    // Cancels the running scan and forgets the cache and the kept text: on request, and when the window
    // closes.
    void cancel(std::string_view window);
    bool is_running(std::string_view window) const;
    // The last text the window sent, under the page's key for it: a new query over an unchanged
    // document names the key instead of sending the whole text again.
    void keep_text(std::string_view window, std::string key, std::shared_ptr<const std::string> text);
    // Null unless the window's kept text carries `key`.
    std::shared_ptr<const std::string> kept_text(std::string_view window, std::string_view key) const;

private:
    // Taken before cache_mutex_ when both are needed.
    mutable std::mutex active_mutex_;
    std::unordered_map<std::string, std::pair<search::SearchCancelToken, std::uint64_t>> active_;
    mutable std::mutex cache_mutex_;
    std::unordered_map<std::string, std::shared_ptr<const FindScanned>> cache_;
    std::unordered_map<std::string, std::pair<std::string, std::shared_ptr<const std::string>>> texts_;
};

}  // namespace vornalith

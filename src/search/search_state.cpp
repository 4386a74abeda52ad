/*
 * Tracks one running request for each window and tells by its id whether a finishing request still
 * owns the entry. The three helpers work on the map of either class and take no lock, so the
 * methods call them with the mutex held. The sidebar state adds a thread that drops the shared
 * file texts after a quiet time. The find state adds the last completed scan and the last sent
 * text, both under a second mutex.
 */
#include "search/search_state.h"

namespace vornalith {

namespace {

using Active = std::unordered_map<std::string, std::pair<search::SearchCancelToken, std::uint64_t>>;

// One copy of the token stays in the map and the caller gets another; cancelling the map's copy is
// how a running request is told to stop. It has to happen before the entry is overwritten, which
// loses the old token.
search::SearchCancelToken register_request(Active& active, std::string_view window, std::uint64_t request_id) {
    search::SearchCancelToken token;
    auto [it, inserted] = active.try_emplace(std::string(window), token, request_id);
    if (!inserted) {
        it->second.first.cancel();
        it->second = {token, request_id};
    }
    return token;
}

// If request 5 replaced request 4, the late end of 4 finds id 5 here, removes nothing and answers
// false.
bool remove_if_own(Active& active, std::string_view window, std::uint64_t request_id) {
    auto it = active.find(std::string(window));
    if (it == active.end() || it->second.second != request_id) return false;
    active.erase(it);
    return true;
}

void cancel_entry(Active& active, std::string_view window) {
    auto it = active.find(std::string(window));
    if (it == active.end()) return;
    it->second.first.cancel();
    active.erase(it);
}

}  // namespace

// The thread may run before the constructor ends. Members are initialized in the order of their
// declaration, so those it uses are ready when releaser_ starts.
SidebarSearchState::SidebarSearchState(std::size_t cache_bytes, std::chrono::milliseconds idle)
    : cache_(cache_bytes), idle_(idle), releaser_([this](std::stop_token stop) { release_when_idle(stop); }) {}

search::SearchCancelToken SidebarSearchState::begin(std::string_view window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    searched_.emplace(window);
    last_use_ = std::chrono::steady_clock::now();
    // Only the first search after a release has to wake the thread; later ones just move
    // last_use_. The time is set before the wake, under the same lock, so the thread never reckons
    // with an old one.
    if (!kept_since_release_) {
        kept_since_release_ = true;
        wake_.notify_all();
    }
    return register_request(active_, window, request_id);
}

void SidebarSearchState::finish(std::string_view window, std::uint64_t request_id) {
    std::lock_guard lock(mutex_);
    // Counts the idle time from the end of a search, even of one that a newer request replaced.
    last_use_ = std::chrono::steady_clock::now();
    remove_if_own(active_, window, request_id);
}

void SidebarSearchState::window_closed(std::string_view window) {
    std::lock_guard lock(mutex_);
    cancel_entry(active_, window);
    // With two windows that searched, closing the first keeps the texts and closing the second
    // clears them. A window that is not in the set leaves the cache alone.
    if (auto it = searched_.find(window); it != searched_.end()) {
        searched_.erase(it);
        if (searched_.empty()) cache_.clear();
    }
}

void SidebarSearchState::release_when_idle(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (!kept_since_release_) {
            // Waiting gives up the mutex. A stop request ends the wait as well, and the loop
            // condition then ends the thread.
            wake_.wait(lock, stop, [&] { return kept_since_release_; });
            continue;
        }
        // With an idle time of two minutes and uses at 0:00 and 1:30, the thread wakes at 2:00,
        // finds the deadline moved to 3:30 and waits again.
        const auto deadline = last_use_ + idle_;
        if (std::chrono::steady_clock::now() < deadline) {
            // Searches meanwhile move the deadline on; it is looked at again when this one passes.
            wake_.wait_until(lock, stop, deadline, [] { return false; });
            continue;
        }
        // A search still running keeps the texts it holds; later ones read the files again.
        kept_since_release_ = false;
        // From here a window counts again only after its next search.
        searched_.clear();
        cache_.clear();
    }
}

// The window stays in searched_, so the texts are kept for its next query.
void SidebarSearchState::cancel(std::string_view window) {
    std::lock_guard lock(mutex_);
    cancel_entry(active_, window);
}

// False right after a cancel, even if the search has not noticed it yet.
bool SidebarSearchState::is_running(std::string_view window) const {
    std::lock_guard lock(mutex_);
    return active_.count(std::string(window)) > 0;
}

search::SearchCancelToken EditorFindState::begin(std::string_view window, std::uint64_t request_id) {
    std::lock_guard lock(active_mutex_);
    return register_request(active_, window, request_id);
}

void EditorFindState::complete(std::string_view window, std::uint64_t request_id, FindScanned scanned) {
    scanned.request_id = request_id;
    auto kept = std::make_shared<const FindScanned>(std::move(scanned));
    // Both locks are held across the check and the store. Otherwise a cancel could come between
    // them, and the result stored afterwards would bring back a cache just forgotten.
    std::lock_guard active_lock(active_mutex_);
    std::lock_guard cache_lock(cache_mutex_);
    // A scan whose cancel came too late to stop it must not replace a newer scan's result.
    if (remove_if_own(active_, window, request_id)) cache_[std::string(window)] = std::move(kept);
}

void EditorFindState::finish(std::string_view window, std::uint64_t request_id) {
    std::lock_guard lock(active_mutex_);
    remove_if_own(active_, window, request_id);
}

// The lookup of the match runs without a lock, on a shared scan that is const. Without a scan the
// answer is zero matches.
FindAnswer EditorFindState::selection(std::string_view window, std::uint64_t from, std::uint64_t to) const {
    const auto last = scanned(window);
    if (!last) return {};
    const auto& cache = last->cache;
    return {cache.match_count, search::cached_current_match(cache, from, to), cache.approximate};
}

std::shared_ptr<const FindScanned> EditorFindState::scanned(std::string_view window) const {
    std::lock_guard lock(cache_mutex_);
    auto it = cache_.find(std::string(window));
    return it == cache_.end() ? nullptr : it->second;
}

void EditorFindState::cancel(std::string_view window) {
    std::lock_guard active_lock(active_mutex_);
    std::lock_guard cache_lock(cache_mutex_);
    cancel_entry(active_, window);
    cache_.erase(std::string(window));
    texts_.erase(std::string(window));
}

bool EditorFindState::is_running(std::string_view window) const {
    std::lock_guard lock(active_mutex_);
    return active_.count(std::string(window)) > 0;
}

// Each window keeps one text: a new key drops the old one, which lives on for those still holding
// its pointer.
void EditorFindState::keep_text(std::string_view window, std::string key, std::shared_ptr<const std::string> text) {
    std::lock_guard lock(cache_mutex_);
    texts_[std::string(window)] = {std::move(key), std::move(text)};
}

std::shared_ptr<const std::string> EditorFindState::kept_text(std::string_view window, std::string_view key) const {
    std::lock_guard lock(cache_mutex_);
    auto it = texts_.find(std::string(window));
    if (it == texts_.end() || it->second.first != key) return nullptr;
    return it->second.second;
}

}  // namespace vornalith

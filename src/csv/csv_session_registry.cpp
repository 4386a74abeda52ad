/*
 * Keeps one table per window and lets a long parse run while other windows go on working. A parse
 * is registered under the mutex, runs without it, and takes it again to decide whether its result
 * may still be stored. In between, a newer parse, a cancel or a dispose reaches it through a
 * shared flag.
 */
#include "csv/csv_session_registry.h"

#include <optional>

namespace vornalith {

Result<csv::CsvSnapshot> CsvSessionRegistry::initialize(const std::string& window, std::string text,
                                                        const Progress& progress) {
    // This copy shares ownership of the flag, which must outlive the map entry: a newer parse may
    // replace the entry while this one is still reading the flag.
    ActiveParse parse{std::make_shared<std::atomic<bool>>(false), 0};
    {
        std::lock_guard lock(mutex_);
        if (auto it = parses_.find(window); it != parses_.end()) it->second.cancel->store(true);
        parse.id = next_parse_id_.fetch_add(1);
        parses_.insert_or_assign(window, parse);
    }

    std::optional<csv::CsvSession> parsed;
    std::optional<std::string> failure;
    try {
        csv::CsvParseControl control{parse.cancel.get(), progress};
        parsed.emplace(csv::CsvSession::parse(std::move(text), control));
    } catch (const csv::CsvError& error) {
        failure = error.what();
    }

    std::optional<csv::CsvSession> replaced;  // freed after the mutex is released
    std::lock_guard lock(mutex_);
    auto it = parses_.find(window);
    // If parse 2 replaced parse 1, parse 1 finds id 2 here, leaves that entry alone and fails as
    // cancelled. Erasing without comparing ids would drop the newer parse.
    const bool latest = it != parses_.end() && it->second.id == parse.id;
    if (latest) parses_.erase(it);
    if (failure) return Failure{*failure};
    // Flags are set under the same mutex, so a cancel that came after parsing ended but before
    // this lock still counts. Returning here or above keeps the window's old session.
    if (!latest || parse.cancel->load()) return Failure{std::string(csv::kCsvCancelledMessage)};
    csv::CsvSnapshot snapshot = parsed->snapshot();
    if (auto old = sessions_.find(window); old != sessions_.end()) {
        replaced.emplace(std::move(old->second));
        old->second = std::move(*parsed);
    } else {
        sessions_.emplace(window, std::move(*parsed));
    }
    return snapshot;
}

void CsvSessionRegistry::cancel_parse(std::string_view window) {
    std::lock_guard lock(mutex_);
    if (auto it = parses_.find(window); it != parses_.end()) it->second.cancel->store(true);
}

void CsvSessionRegistry::dispose(std::string_view window) {
    // This call takes and releases the mutex itself, so it has to come before the lock below;
    // std::mutex is not recursive. A parse that stores its session between the two locks has it
    // removed here as well.
    cancel_parse(window);
    std::optional<csv::CsvSession> freed;  // a large table is freed after the mutex is released
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(window); it != sessions_.end()) {
        freed.emplace(std::move(it->second));
        sessions_.erase(it);
    }
}

std::optional<WindowTableText> CsvSessionRegistry::window_csv_text(std::string_view window) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(window);
    if (it == sessions_.end()) return std::nullopt;
    // Version and text are read under one lock, so they belong to the same state of the table.
    return WindowTableText{it->second.version(), it->second.text()};
}

std::size_t CsvSessionRegistry::session_count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::size_t CsvSessionRegistry::running_parse_count() const {
    std::lock_guard lock(mutex_);
    // A cancelled parse still counts until its initialize call takes the mutex again and removes
    // the entry.
    return parses_.size();
}

}  // namespace vornalith

// The table sessions of the windows, and the parse that is running for each, keyed by window label
// behind one mutex. The mutex is held for whole table operations (an edit with its history and text
// mirror, a row page, a serialization) but never while parsing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/result.h"
#include "base/table_text.h"
#include "csv/session.h"

namespace vornalith {

inline constexpr std::string_view kNoCsvSessionMessage = "No active CSV session for this window.";

class CsvSessionRegistry final : public WindowTableTexts {
public:
    using Progress = std::function<void(std::uint64_t parsed_rows)>;

    // Cancels the window's running parse, parses `text` without the mutex and stores the session in
    // place of the window's old one, but only while this parse is still the window's latest and was
    // not cancelled: a parse overtaken by a newer one or by a dispose stores nothing and fails with
    // "CSV parsing cancelled.".
    Result<csv::CsvSnapshot> initialize(const std::string& window, std::string text, const Progress& progress);
    // Sets the cancel flag of the window's running parse, if any.
    void cancel_parse(std::string_view window);
    // Cancels the running parse and frees the session with its history; also when the window closes.
    void dispose(std::string_view window);

    // Runs `work` on the window's session under the mutex. A CsvError it throws becomes the failure.
    template <class Work>
    auto with_session(std::string_view window, Work&& work) -> Result<std::invoke_result_t<Work, csv::CsvSession&>>;

    // The session's version and text, written anew when the cache is older than the version.
    std::optional<WindowTableText> window_csv_text(std::string_view window) override;

    std::size_t session_count() const;
    std::size_t running_parse_count() const;

private:
    struct ActiveParse {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::uint64_t id = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::string, csv::CsvSession, std::less<>> sessions_;
    std::map<std::string, ActiveParse, std::less<>> parses_;
    std::atomic<std::uint64_t> next_parse_id_{1};
};

template <class Work>
auto CsvSessionRegistry::with_session(std::string_view window, Work&& work)
    -> Result<std::invoke_result_t<Work, csv::CsvSession&>> {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(window);
    if (it == sessions_.end()) return Failure{std::string(kNoCsvSessionMessage)};
    try {
        return work(it->second);
    } catch (const csv::CsvError& error) {
        return Failure{error.what()};
    }
}

}  // namespace vornalith

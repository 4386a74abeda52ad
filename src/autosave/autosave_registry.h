// Per-window autosave state. Each window that shows a jotta, an untitled buffer or a local file has
// one `AutosaveEntry`: what the editor shows (untitled or bound to a granted document), its format,
// whether the CSV table view is on, and the page's edit generations (the highest reported and the
// highest known to be on disk), with the times and the outstanding content request that the
// autosave worker needs. Every method takes the registry lock once, for one lookup or update; the
// lock is never held across a save lock, file or database work, or an event.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "base/document_source.h"
#include "base/formats.h"

namespace vornalith {

struct AutosaveEntry {
    std::string language_hint;
    LineEnding line_ending = LineEnding::Lf;
    DocumentEncoding encoding = DocumentEncoding::Utf8;
    DocumentSource source = DocumentSource::Jottas;
    std::optional<std::filesystem::path> bound_path;  // none: an untitled buffer
    std::optional<std::string> bound_document_id;
    std::optional<std::uint64_t> bound_generation;
    bool csv_mode = false;
    std::uint64_t latest_generation = 0;
    std::uint64_t saved_generation = 0;
    std::optional<MonoTime> last_change_at;
    std::optional<MonoTime> last_save_at;
    bool request_pending = false;
    std::optional<std::uint64_t> request_id;
    std::uint64_t next_request_id = 1;
    std::optional<MonoTime> request_sent_at;
    std::optional<std::uint64_t> failed_generation;
    std::optional<std::string> failure_message;
    // Another program changed the bound file: no autosave until the entry is bound again.
    bool held_for_external_change = false;

    bool dirty() const { return saved_generation < latest_generation; }
};

// A copy of one entry, without times, request or failure.
struct AutosaveSnapshot {
    std::optional<std::uint64_t> bound_generation;
    std::string language_hint;
    std::optional<std::filesystem::path> bound_path;
    std::optional<std::string> bound_document_id;
    std::uint64_t latest_generation = 0;
    LineEnding line_ending = LineEnding::Lf;
    DocumentEncoding encoding = DocumentEncoding::Utf8;
    DocumentSource source = DocumentSource::Jottas;
    bool dirty = false;
    bool csv_mode = false;
};

// The work one pass of the autosave worker finds: a content request to the page of a window that
// shows the editor, or a save the worker does itself, from the table session, for a window in the
// table view.
struct ContentRequestJob {
    std::string label;
    std::uint64_t request_id = 0;
};
struct TableSaveJob {
    std::string label;
    std::optional<std::filesystem::path> path;  // none: an untitled buffer, not saved while the table shows
    std::uint64_t generation = 0;               // the entry's latest generation at the pass
};
using AutosaveJob = std::variant<ContentRequestJob, TableSaveJob>;

namespace autosave_timing {
inline constexpr std::chrono::milliseconds kTick{500};
inline constexpr std::chrono::milliseconds kIdle{1'500};
inline constexpr std::chrono::milliseconds kInterval{10'000};
inline constexpr std::chrono::seconds kRequestLifetime{5};
}  // namespace autosave_timing

// Where a close flush stands, read on each poll.
struct CloseFlushSaved {};
struct CloseFlushFailed {
    std::string message;
};
struct CloseFlushPending {};
using CloseFlushProgress = std::variant<CloseFlushSaved, CloseFlushFailed, CloseFlushPending>;

// Shared state object `registry` / `autosave`.
class AutosaveRegistry {
public:
    explicit AutosaveRegistry(std::shared_ptr<const MonoClock> clock = steady_mono_clock());

    const MonoClock& clock() const { return *clock_; }

    // A fresh untitled entry, unless the window already has a jotta or untitled entry (kept as it is).
    void activate_untitled(std::string_view label, std::string language_hint, LineEnding line_ending,
                           DocumentEncoding encoding);

    // Replaces the window's entry by one bound to a document. With `written_generation` (a save of
    // the window's own text) the newest reported edit generation of the old entry is kept and the
    // written one counts as saved, so later edits stay dirty; without it (a switch to another
    // document) both generations start at 0.
    void bind_autosave_document(std::string_view label, const std::filesystem::path& path, DocumentSource source,
                                std::string language_hint, std::string document_id, std::uint64_t grant_generation,
                                LineEnding line_ending, DocumentEncoding encoding,
                                std::optional<std::uint64_t> written_generation = std::nullopt);

    void note_content_changed(std::string_view label, std::uint64_t generation);
    // Sets the line ending and reports `generation` as a change when it differs.
    void set_line_ending(std::string_view label, LineEnding line_ending, std::uint64_t generation);
    void set_csv_mode(std::string_view label, bool active);
    void set_language_hint(std::string_view label, std::string language_hint);

    void mark_autosave_saved(std::string_view label, std::uint64_t generation);
    void clear_autosave_request(std::string_view label);
    void record_autosave_failure(std::string_view label, std::uint64_t generation, std::string message);
    // Stops autosave of the window's entry until it is bound again; true the first time, so that
    // the page is told once.
    bool hold_for_external_change(std::string_view label);
    bool request_is_current(std::string_view label, std::uint64_t request_id) const;
    std::optional<AutosaveSnapshot> autosave_entry_snapshot(std::string_view label) const;
    void remove_autosave_entry(std::string_view label);
    // An autosave turned the untitled buffer into a jotta: bind in place, counters kept. False when
    // the entry is gone or no longer untitled (a save bound it to another file meanwhile).
    bool bind_created_jotta(std::string_view label, const std::filesystem::path& path, std::string document_id,
                            std::uint64_t grant_generation);
    // The entry's format; `lf` and `utf-8` for a window without an entry.
    std::pair<LineEnding, DocumentEncoding> window_save_format(std::string_view label) const;
    bool active_document_uses_crlf(std::string_view label) const;

    // A rename moved the window's bound document: follow it.
    void rebind_autosave_after_rename(std::string_view label, std::string_view document_id,
                                      const std::filesystem::path& new_path, std::uint64_t new_generation);
    // The window's entry is removed when it is bound to `document_id` (the document was deleted).
    void unbind_document(std::string_view label, std::string_view document_id);

    // The close flush's content request, for a dirty jotta or untitled entry that shows the editor.
    std::optional<std::uint64_t> begin_close_request(std::string_view label);
    CloseFlushProgress close_flush_progress(std::string_view label) const;

    // One pass of the worker at `now`: drops expired requests and starts a content request or a
    // table save for every due entry, in label order.
    std::vector<AutosaveJob> scan_due(MonoTime now);

    // A copy of the whole entry, for tests and diagnostics.
    std::optional<AutosaveEntry> entry(std::string_view label) const;

private:
    AutosaveEntry* find(std::string_view label);
    const AutosaveEntry* find(std::string_view label) const;
    void note_change_locked(AutosaveEntry& entry, std::uint64_t generation);
    static void clear_request_locked(AutosaveEntry& entry);

    std::shared_ptr<const MonoClock> clock_;
    mutable std::mutex mutex_;
    std::map<std::string, AutosaveEntry, std::less<>> entries_;
};

}  // namespace vornalith

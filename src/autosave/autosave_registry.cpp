/*
 * Tracks, for each window label, the newest edit generation and the one on disk, and derives from
 * them when a save is due. Edits raise the latest generation; scan_due turns due entries into jobs
 * and marks them pending, and later passes skip them until the request is cleared or the entry
 * replaced. The find and _locked helpers expect the caller to hold mutex_, which is not recursive.
 * Calls for a label without an entry change nothing, except activate_untitled and
 * bind_autosave_document, which create it.
 */
#include "autosave/autosave_registry.h"

#include <algorithm>
#include <utility>


namespace vornalith {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Whole milliseconds from `since` to `now`; none when `since` lies in the future.
std::optional<milliseconds> elapsed_ms(const std::optional<MonoTime>& since, MonoTime now) {
    // An unset time gives none as well, so an entry without a change or a save fails that test in
    // scan_due. The cast cuts fractions off: 1,499.9 ms counts as 1,499 and is still below kIdle.
    if (!since || *since > now) return std::nullopt;
    return duration_cast<milliseconds>(now - *since);
}

AutosaveSnapshot snapshot_of(const AutosaveEntry& entry) {
    AutosaveSnapshot s;
    s.bound_generation = entry.bound_generation;
    s.language_hint = entry.language_hint;
    s.bound_path = entry.bound_path;
    s.bound_document_id = entry.bound_document_id;
    s.latest_generation = entry.latest_generation;
    s.line_ending = entry.line_ending;
    s.encoding = entry.encoding;
    s.source = entry.source;
    s.dirty = entry.dirty();
    s.csv_mode = entry.csv_mode;
    return s;
}

}  // namespace

AutosaveRegistry::AutosaveRegistry(std::shared_ptr<const MonoClock> clock) : clock_(std::move(clock)) {}

// The pointer leads into the map and is good only while mutex_ is held: another thread may erase
// or replace the entry once it is released.
AutosaveEntry* AutosaveRegistry::find(std::string_view label) {
    auto it = entries_.find(label);
    return it == entries_.end() ? nullptr : &it->second;
}

const AutosaveEntry* AutosaveRegistry::find(std::string_view label) const {
    auto it = entries_.find(label);
    return it == entries_.end() ? nullptr : &it->second;
}

// The three fields are reset together: a send time left behind would let scan_due expire a later
// table save, which sets none of its own. next_request_id stays, so a late answer to the old
// request cannot match a newer one of the same entry.
void AutosaveRegistry::clear_request_locked(AutosaveEntry& entry) {
    entry.request_pending = false;
    entry.request_id.reset();
    entry.request_sent_at.reset();
}

void AutosaveRegistry::note_change_locked(AutosaveEntry& entry, std::uint64_t generation) {
    // A report that arrives late cannot lower the number: 4 after 7 leaves 7.
    entry.latest_generation = std::max(entry.latest_generation, generation);
    // A newer edit lifts the failure: after one at 5, a report of 6 lets scan_due consider the
    // entry again, while a repeated 5 leaves it blocked.
    if (entry.failed_generation && *entry.failed_generation < generation) {
        entry.failed_generation.reset();
        entry.failure_message.reset();
    }
    entry.last_change_at = clock_->now();
}

void AutosaveRegistry::activate_untitled(std::string_view label, std::string language_hint, LineEnding line_ending,
                                         DocumentEncoding encoding) {
    std::lock_guard lock(mutex_);
    // An entry for a local file does not count here and is replaced below.
    if (const AutosaveEntry* existing = find(label); existing && existing->source == DocumentSource::Jottas) return;
    AutosaveEntry entry;
    entry.language_hint = std::move(language_hint);
    entry.line_ending = line_ending;
    entry.encoding = encoding;
    entry.source = DocumentSource::Jottas;
    entries_.insert_or_assign(std::string(label), std::move(entry));
}

void AutosaveRegistry::bind_autosave_document(std::string_view label, const std::filesystem::path& path,
                                              DocumentSource source, std::string language_hint,
                                              std::string document_id, std::uint64_t grant_generation,
                                              LineEnding line_ending, DocumentEncoding encoding,
                                              std::optional<std::uint64_t> written_generation) {
    // The fresh entry carries no request, failure or external-change hold from the old one, which
    // is how binding again lets autosave resume.
    AutosaveEntry entry;
    entry.bound_path = path;
    entry.bound_document_id = std::move(document_id);
    entry.bound_generation = grant_generation;
    entry.source = source;
    entry.language_hint = std::move(language_hint);
    entry.line_ending = line_ending;
    entry.encoding = encoding;
    std::lock_guard lock(mutex_);
    if (written_generation) {
        entry.saved_generation = *written_generation;
        entry.latest_generation = *written_generation;
        // Edits reported while the text was being written must stay dirty: written 5 with 8
        // already reported gives saved 5 and latest 8. The old change time comes along, or the
        // idle test would have nothing to measure from.
        if (const AutosaveEntry* old = find(label); old && old->latest_generation > *written_generation) {
            entry.latest_generation = old->latest_generation;
            entry.last_change_at = old->last_change_at;
        }
    }
    entries_.insert_or_assign(std::string(label), std::move(entry));
}

void AutosaveRegistry::note_content_changed(std::string_view label, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (AutosaveEntry* entry = find(label)) note_change_locked(*entry, generation);
}

void AutosaveRegistry::set_line_ending(std::string_view label, LineEnding line_ending, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    // Choosing the ending already in use must not count as an edit, or the entry could turn dirty
    // with nothing different to save.
    if (!entry || entry->line_ending == line_ending) return;
    entry->line_ending = line_ending;
    note_change_locked(*entry, generation);
}

void AutosaveRegistry::set_csv_mode(std::string_view label, bool active) {
    std::lock_guard lock(mutex_);
    if (AutosaveEntry* entry = find(label)) entry->csv_mode = active;
}

void AutosaveRegistry::set_language_hint(std::string_view label, std::string language_hint) {
    std::lock_guard lock(mutex_);
    if (AutosaveEntry* entry = find(label)) entry->language_hint = std::move(language_hint);
}

void AutosaveRegistry::mark_autosave_saved(std::string_view label, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    if (!entry) return;
    // Saving an older text leaves newer edits dirty: with 7 reported, a save of 5 gives saved 5
    // and latest 7. The maximum keeps a save reported late from lowering the mark.
    entry->saved_generation = std::max(entry->saved_generation, generation);
    entry->last_save_at = clock_->now();
    clear_request_locked(*entry);
    // A save of 5 settles a failure at 5 or earlier, but one at 7 remains.
    if (entry->failed_generation && *entry->failed_generation <= generation) {
        entry->failed_generation.reset();
        entry->failure_message.reset();
    }
}

void AutosaveRegistry::clear_autosave_request(std::string_view label) {
    std::lock_guard lock(mutex_);
    if (AutosaveEntry* entry = find(label)) clear_request_locked(*entry);
}

void AutosaveRegistry::record_autosave_failure(std::string_view label, std::uint64_t generation, std::string message) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    if (!entry) return;
    // While this equals the latest generation, scan_due leaves the entry alone, so a failing save
    // is not repeated on every pass, and close_flush_progress hands out the message.
    entry->failed_generation = generation;
    entry->failure_message = std::move(message);
    clear_request_locked(*entry);
}

bool AutosaveRegistry::hold_for_external_change(std::string_view label) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    if (!entry) return false;
    clear_request_locked(*entry);
    // The exchange sets the hold and returns its previous value, so repeated calls give true just
    // once until the entry is replaced.
    return !std::exchange(entry->held_for_external_change, true);
}

bool AutosaveRegistry::request_is_current(std::string_view label, std::uint64_t request_id) const {
    std::lock_guard lock(mutex_);
    const AutosaveEntry* entry = find(label);
    // An empty request_id equals no number, so after a clear, or during a table save, no answer is
    // current.
    return entry && entry->request_id == request_id;
}

std::optional<AutosaveSnapshot> AutosaveRegistry::autosave_entry_snapshot(std::string_view label) const {
    std::lock_guard lock(mutex_);
    const AutosaveEntry* entry = find(label);
    if (!entry) return std::nullopt;
    return snapshot_of(*entry);
}

void AutosaveRegistry::remove_autosave_entry(std::string_view label) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(label); it != entries_.end()) entries_.erase(it);
}

bool AutosaveRegistry::bind_created_jotta(std::string_view label, const std::filesystem::path& path,
                                          std::string document_id, std::uint64_t grant_generation) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    if (!entry || entry->bound_path) return false;
    entry->bound_path = path;
    entry->bound_document_id = std::move(document_id);
    entry->bound_generation = grant_generation;
    return true;
}

std::pair<LineEnding, DocumentEncoding> AutosaveRegistry::window_save_format(std::string_view label) const {
    std::lock_guard lock(mutex_);
    const AutosaveEntry* entry = find(label);
    if (!entry) return {LineEnding::Lf, DocumentEncoding::Utf8};
    return {entry->line_ending, entry->encoding};
}

bool AutosaveRegistry::active_document_uses_crlf(std::string_view label) const {
    // Takes no lock itself: window_save_format locks mutex_, and one thread must not lock it
    // twice.
    return window_save_format(label).first == LineEnding::Crlf;
}

void AutosaveRegistry::rebind_autosave_after_rename(std::string_view label, std::string_view document_id,
                                                    const std::filesystem::path& new_path,
                                                    std::uint64_t new_generation) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    // The identifier check leaves a window alone that shows another document by now; an untitled
    // entry has no path to follow.
    if (!entry || !entry->bound_path || entry->bound_document_id != document_id) return;
    entry->bound_path = new_path;
    entry->bound_generation = new_generation;
}

void AutosaveRegistry::unbind_document(std::string_view label, std::string_view document_id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(label);
    if (it != entries_.end() && it->second.bound_path && it->second.bound_document_id == document_id) {
        entries_.erase(it);
    }
}

std::optional<std::uint64_t> AutosaveRegistry::begin_close_request(std::string_view label) {
    std::lock_guard lock(mutex_);
    AutosaveEntry* entry = find(label);
    if (!entry || entry->source != DocumentSource::Jottas || !entry->dirty() || entry->csv_mode) return std::nullopt;
    // The new number replaces an outstanding one, so an answer to the earlier request is no longer
    // current. Idle time is not tested, because a closing window cannot wait for it.
    const std::uint64_t id = entry->next_request_id++;
    entry->request_id = id;
    entry->request_sent_at = clock_->now();
    entry->request_pending = true;
    return id;
}

CloseFlushProgress AutosaveRegistry::close_flush_progress(std::string_view label) const {
    std::lock_guard lock(mutex_);
    const AutosaveEntry* entry = find(label);
    // Nothing left to write counts as saved, and so does an entry removed in the meantime, so a
    // polling caller does not wait for it.
    if (!entry || entry->source == DocumentSource::Local || !entry->dirty()) return CloseFlushSaved{};
    // Only a failure of the newest generation is final: failed 5 with latest 6 is still pending,
    // since 6 may yet be written.
    if (entry->failed_generation == entry->latest_generation && entry->failure_message) {
        return CloseFlushFailed{*entry->failure_message};
    }
    return CloseFlushPending{};
}

std::vector<AutosaveJob> AutosaveRegistry::scan_due(MonoTime now) {
    using namespace autosave_timing;
    std::vector<AutosaveJob> jobs;
    std::lock_guard lock(mutex_);
    for (auto& [label, entry] : entries_) {
        if (entry.source == DocumentSource::Local) continue;
        if (entry.request_pending) {
            // A close request may carry a time later than now, if now was read before it was sent;
            // it is then kept. One sent exactly 5 s ago is kept too. A table save has no send time
            // and so does not expire here.
            if (entry.request_sent_at && *entry.request_sent_at <= now &&
                now - *entry.request_sent_at > kRequestLifetime) {
                clear_request_locked(entry);
            }
            // Even an entry whose request has just expired waits for the next pass before it gets
            // a new one.
            continue;
        }
        if (!entry.dirty() || entry.held_for_external_change) continue;
        if (entry.failed_generation == entry.latest_generation) continue;
        const auto idle = elapsed_ms(entry.last_change_at, now);
        const auto since_save = elapsed_ms(entry.last_save_at, now);
        // The second test serves steady typing: with a save at 0 s and an edit every second, the
        // pass at 10 s finds an idle time of at most 1 s, but 10 s since the save, so the entry is
        // due.
        const bool due = (idle && *idle >= kIdle) || (since_save && *since_save >= kInterval);
        if (!due) continue;
        if (entry.csv_mode) {
            // Pending while the worker writes it; no identifier, so no page answer can match it.
            entry.request_pending = true;
            jobs.push_back(TableSaveJob{label, entry.bound_path, entry.latest_generation});
            continue;
        }
        const std::uint64_t id = entry.next_request_id++;
        // Set before the job leaves the lock, so request_is_current already knows the number when
        // the page answers.
        entry.request_id = id;
        entry.request_sent_at = now;
        entry.request_pending = true;
        jobs.push_back(ContentRequestJob{label, id});
    }
    return jobs;
}

std::optional<AutosaveEntry> AutosaveRegistry::entry(std::string_view label) const {
    std::lock_guard lock(mutex_);
    const AutosaveEntry* found = find(label);
    if (!found) return std::nullopt;
    return *found;
}

}  // namespace vornalith

/*
 * Writes the text of a window's table session into the jotta its autosave entry is bound to, once
 * for the worker's job and once for a closing window. Both ways take the save lock of the path
 * first, read the entry again under it, have the entry's grant authorized for writing and only
 * then write. The tracked-file row, the recent list and the saved mark follow the write in that
 * order. The close way hands its reason back to the caller, while the worker's way, which has no
 * caller to tell, logs it or records it in the entry.
 */
#include "saving/table_save.h"

#include <iostream>

#include "autosave/close_flush.h"
#include "autosave/events.h"
#include "base/path_rules.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "saving/checked_write.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

constexpr const char* kNoTable = "Autosave could not read the active CSV table.";

// None both when no table sessions were passed along and when the window has none, so the callers
// treat the two alike.
std::optional<WindowTableText> table_text(const SavingServices& s, std::string_view window) {
    return s.tables ? s.tables->window_csv_text(window) : std::nullopt;
}

// The table way of the close flush.
Status close_flush_table(const SavingServices& s, std::string_view window, const AutosaveSnapshot& first) {
    const auto table = table_text(s, window);
    if (!table) return "Could not serialize the CSV table before closing.";
    // An untitled buffer has no file to write to, and this way makes no jotta for it: the close
    // fails with this reason.
    if (!first.bound_path) return "The CSV document has no save path.";
    SaveLockHandle lock = s.saves.save_lock_for_path(*first.bound_path);
    SaveGuard guard(*lock);

    // Waiting for the lock may have let a save or a rename through, so from here on `first` counts
    // only for its path, the one whose lock is held.
    const auto entry = s.autosave.autosave_entry_snapshot(window);
    if (!entry) return "The autosave document disappeared before closing.";
    if (!entry->dirty || !entry->bound_path) return std::nullopt;  // another writer saved it meanwhile
    constexpr const char* kPathChanged = "Autosave close failed because the document path changed.";
    // The held lock covers only the path it was taken for. If the entry was bound to a.csv before
    // the wait and to b.csv after it, a write would reach b.csv without its lock, so the close
    // fails instead of following the binding.
    if (!paths_equal(*entry->bound_path, *first.bound_path)) return kPathChanged;
    if (!entry->bound_document_id) return "Autosave close failed because document authorization is missing.";
    if (!entry->bound_generation) return "Autosave close failed because document generation is missing.";
    auto grant = s.documents.authorize_document(window, *entry->bound_document_id, *entry->bound_generation,
                                                GrantOperation::Write);
    if (!grant) return grant.error();
    if (auto error = ensure_managed_in_notes_root(s.paths, s.storage, *grant)) return error;
    if (!paths_equal(grant->path, *first.bound_path)) return kPathChanged;
    if (auto error = write_over_granted_file(s.documents, window, *grant, *table->text, entry->line_ending,
                                             entry->encoding)) {
        return error;
    }
    // The text is on disk by now, but a failed row still fails the close and leaves the entry
    // unmarked.
    if (auto error = upsert_tracked_file(s.storage, grant->path, DocumentSource::Jottas)) return error;
    emit_recent_updated(s.events);
    s.autosave.mark_autosave_saved(window, entry->latest_generation);
    return std::nullopt;
}

}  // namespace

// Refusals found before the table is read only clear the request; a missing table or a failed
// write is also recorded and sent to the window.
void save_table_for_autosave(const SavingServices& s, const TableSaveJob& job) {
    const std::string& window = job.label;
    // An untitled buffer is not autosaved while the table shows.
    if (!job.path) {
        s.autosave.clear_autosave_request(window);
        return;
    }
    SaveLockHandle lock = s.saves.save_lock_for_path(*job.path);
    SaveGuard guard(*lock);

    // The entry may have changed since the pass; a later pass decides again.
    const auto entry = s.autosave.autosave_entry_snapshot(window);
    // The save is marked with the job's generation, so that must still be the entry's latest: a
    // job for generation 7 ends here unwritten once the entry stands at 8.
    if (!entry || !entry->dirty || entry->latest_generation != job.generation || !entry->bound_document_id ||
        !entry->bound_generation) {
        s.autosave.clear_autosave_request(window);
        return;
    }
    auto grant = s.documents.authorize_document(window, *entry->bound_document_id, *entry->bound_generation,
                                                GrantOperation::Write);
    if (!grant) {
        std::cerr << "Autosave: " << grant.error() << std::endl;
        s.autosave.clear_autosave_request(window);
        return;
    }
    // ensure_managed_in_notes_root answers with an error when it refuses, so a value counts as
    // true here. It is asked last, only for a jotta at the path whose lock is held.
    if (!paths_equal(grant->path, *job.path) || grant->source != DocumentSource::Jottas ||
        ensure_managed_in_notes_root(s.paths, s.storage, *grant)) {
        std::cerr << "Autosave: CSV document authorization changed before save" << std::endl;
        s.autosave.clear_autosave_request(window);
        return;
    }

    // Read under the lock and after the checks, so that a refused job never asks for the table's
    // text.
    const auto table = table_text(s, window);
    if (!table) {
        s.autosave.record_autosave_failure(window, job.generation, kNoTable);
        emit_save_failed(s.events, window, kNoTable);
        return;
    }
    if (auto error = write_over_granted_file(s.documents, window, *grant, *table->text, entry->line_ending,
                                             entry->encoding)) {
        // A file changed on disk is handed to the hold, with no failure recorded and no event sent
        // from here.
        if (*error == kChangedOnDisk) {
            hold_autosave_for_external_change(s, window, *grant);
            return;
        }
        std::cerr << "Autosave: " << *error << std::endl;
        s.autosave.record_autosave_failure(window, job.generation, *error);
        emit_save_failed(s.events, window, *error);
        return;
    }
    // The text has been written, so a failed row is only logged and the save still counts.
    if (auto error = upsert_tracked_file(s.storage, grant->path, DocumentSource::Jottas)) {
        std::cerr << "Autosave: failed to update tracked-file metadata: " << *error << std::endl;
    }
    emit_recent_updated(s.events);
    s.autosave.mark_autosave_saved(window, job.generation);
}

Status close_flush_window(const SavingServices& s, std::string_view window) {
    const auto entry = s.autosave.autosave_entry_snapshot(window);
    // A null answer lets the close go on: also for a local file with unsaved text, which this
    // flush does not write.
    if (!entry || !entry->dirty || entry->source == DocumentSource::Local) return std::nullopt;
    if (entry->csv_mode) return close_flush_table(s, window, *entry);
    return close_flush(s.events, s.autosave, window);
}

}  // namespace vornalith

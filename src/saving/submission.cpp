#include "saving/submission.h"

#include <functional>
#include <optional>

#include "base/path_rules.h"
#include "documents/io/atomic_writer.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "saving/checked_write.h"
#include "saving/jotta_file.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

constexpr const char* kNoEntry = "No autosave document registered for this window.";
constexpr const char* kNoAuthorization = "The autosave document has no authorization.";
constexpr const char* kMismatch = "Autosave authorization no longer matches the active jotta.";

bool same_binding(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || paths_equal(*a, *b);
}

// The save lock of an entry's binding, held, with the entry as it was once the lock was held.
struct HeldBinding {
    SaveLockHandle lock;
    SaveGuard guard;
    std::optional<AutosaveSnapshot> entry;  // none: the entry went away meanwhile
};

// Waits for the lock of the entry's binding, following the binding while a rename or a first save
// keeps changing it. `still_wanted` is asked after every wait; false ends with nothing held.
std::optional<HeldBinding> hold_binding(const SavingServices& s, std::string_view window,
                                        std::optional<std::filesystem::path> path,
                                        const std::function<bool()>& still_wanted) {
    for (;;) {
        HeldBinding held;
        held.lock = path ? s.saves.save_lock_for_path(*path) : s.saves.save_lock_for_untitled(window);
        held.guard = SaveGuard(*held.lock);
        if (!still_wanted()) return std::nullopt;
        held.entry = s.autosave.autosave_entry_snapshot(window);
        if (!held.entry || same_binding(path, held.entry->bound_path)) return held;
        path = held.entry->bound_path;
    }
}

// Writes `text` into the jotta the entry is bound to, after authorizing its grant again.
Status write_bound_jotta(const SavingServices& s, std::string_view window, const AutosaveSnapshot& entry,
                         std::string_view text) {
    if (!entry.bound_document_id || !entry.bound_generation) return kNoAuthorization;
    auto grant = s.documents.authorize_document(window, *entry.bound_document_id, *entry.bound_generation,
                                                GrantOperation::Write);
    if (!grant) return grant.error();
    if (auto error = ensure_managed_in_notes_root(s.paths, s.storage, *grant)) return error;
    if (!paths_equal(grant->path, *entry.bound_path) || grant->source != DocumentSource::Jottas) return kMismatch;
    if (auto error = write_over_granted_file(s.documents, window, *grant, text, entry.line_ending, entry.encoding)) {
        if (*error == kChangedOnDisk) hold_autosave_for_external_change(s, window, *grant);
        return error;
    }
    if (auto error = upsert_tracked_file(s.storage, grant->path, DocumentSource::Jottas)) return error;
    emit_recent_updated(s.events);
    return std::nullopt;
}

// The untitled buffer's first non-empty write: a new jotta, bound in place and announced.
Status create_bound_jotta(const SavingServices& s, std::string_view window, const AutosaveSnapshot& entry,
                          std::string_view text, std::uint64_t generation) {
    auto created = create_jotta_file(s, {window, text, entry.language_hint, entry.line_ending, entry.encoding});
    if (!created) return created.error();
    // A Save As that bound the window to its own file while the jotta was made wins: the text is
    // in the new jotta, but the generation is not on the window's file.
    if (!s.autosave.bind_created_jotta(window, created->path, created->document_id, created->document_generation)) {
        return std::nullopt;
    }
    s.autosave.mark_autosave_saved(window, generation);
    emit_document_created(s.events, window, *created);
    return std::nullopt;
}

}  // namespace

Status submit_autosave_content(const SavingServices& s, std::string_view window, std::uint64_t request_id,
                               std::uint64_t generation, std::string_view content) {
    if (!s.autosave.request_is_current(window, request_id)) return std::nullopt;
    auto fail = [&](std::string message) -> Status {
        s.autosave.record_autosave_failure(window, generation, message);
        return message;
    };
    const auto first = s.autosave.autosave_entry_snapshot(window);
    if (!first) return fail(kNoEntry);
    auto held = hold_binding(s, window, first->bound_path,
                             [&] { return s.autosave.request_is_current(window, request_id); });
    if (!held) return std::nullopt;
    if (!held->entry) return fail(kNoEntry);
    const AutosaveSnapshot& entry = *held->entry;

    if (!entry.bound_path) {
        if (content.empty()) {
            s.autosave.mark_autosave_saved(window, generation);
            return std::nullopt;
        }
        if (auto error = create_bound_jotta(s, window, entry, content, generation)) return fail(*error);
        return std::nullopt;
    }
    if (auto error = write_bound_jotta(s, window, entry, content)) return fail(*error);
    s.autosave.mark_autosave_saved(window, generation);
    return std::nullopt;
}

Status flush_before_switch(const SavingServices& s, std::string_view window, std::string_view content,
                           std::uint64_t generation, bool discard) {
    const auto first = s.autosave.autosave_entry_snapshot(window);
    if (!first) return std::nullopt;
    auto held = hold_binding(s, window, first->bound_path, [] { return true; });
    if (!held->entry) return std::nullopt;
    const AutosaveSnapshot& entry = *held->entry;

    // A local file is never written here, and a clean entry has nothing to flush. The entry goes
    // under the lock, so that no submission that waits for it writes the text left behind.
    if (discard || entry.source == DocumentSource::Local || !entry.dirty) {
        s.autosave.remove_autosave_entry(window);
        return std::nullopt;
    }
    // A window in the table view is flushed from its table session; without one, from `content`.
    std::optional<WindowTableText> table;
    if (entry.csv_mode && s.tables) table = s.tables->window_csv_text(window);
    const std::string_view text = table ? std::string_view(*table->text) : content;
    if (!entry.bound_path && text.empty()) {
        s.autosave.remove_autosave_entry(window);
        return std::nullopt;
    }
    if (!entry.bound_path) {
        if (auto error = create_bound_jotta(s, window, entry, text, generation)) return error;
    } else if (auto error = write_bound_jotta(s, window, entry, text)) {
        return error;
    }
    s.autosave.remove_autosave_entry(window);
    return std::nullopt;
}

}  // namespace vornalith

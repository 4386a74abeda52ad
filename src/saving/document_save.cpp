/*
 * Carries out explicit saves, for a document that already has a grant and for an untitled buffer.
 * Both settle the format first, then take a save lock, and look at the grant or autosave entry
 * again under it, since either may change during the wait. After the write the file is tracked and
 * the autosave entry bound to it. An untitled buffer takes one of two routes: a new jotta, or a
 * rewrite of the one its entry is already bound to.
 */
#include "saving/document_save.h"

#include "base/path_rules.h"
#include "documents/io/atomic_writer.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "langnaming/langnaming.h"
#include "saving/checked_write.h"
#include "saving/jotta_file.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

// The edit generation a save's text carries is unknown here: the page's report of a later edit may
// reach the entry before the save's task runs. Nothing reported is taken as written, so the entry
// keeps every reported edit unsaved and autosave writes the page's text once more.
constexpr std::uint64_t kWrittenGenerationUnknown = 0;

}  // namespace

Result<std::pair<LineEnding, DocumentEncoding>> resolve_save_format(const AutosaveRegistry& autosave,
                                                                   std::string_view window,
                                                                   const std::optional<std::string>& eol,
                                                                   const std::optional<std::string>& encoding) {
    // The two overrides are independent: a save that gives only an encoding keeps the window's
    // line ending. A text that does not parse ends the save before anything is locked or written.
    auto format = autosave.window_save_format(window);
    if (eol) {
        auto parsed = parse_line_ending(*eol);
        if (!parsed) return parsed.failure();
        format.first = *parsed;
    }
    if (encoding) {
        auto parsed = parse_document_encoding(*encoding);
        if (!parsed) return parsed.failure();
        format.second = *parsed;
    }
    return format;
}

Result<DocumentDescriptor> save_open_document(const SavingServices& s, std::string_view window,
                                              const OpenDocumentSave& save) {
    auto format = resolve_save_format(s.autosave, window, save.eol, save.encoding);
    if (!format) return format.failure();
    const auto [line_ending, encoding] = *format;

    auto authorize = [&] {
        return authorize_document_access(s.paths, s.storage, s.documents, window, save.document_id,
                                         save.document_generation, GrantOperation::Write);
    };
    // The first authorization serves to learn the path, which is needed to pick the save lock.
    auto first = authorize();
    if (!first) return first.failure();

    SaveLockHandle lock = s.saves.save_lock_for_path(first->path);
    SaveGuard guard(*lock);
    // A rename or delete may have held the lock during the wait and changed the grant, so
    // authorization is repeated and its result decides the save.
    auto second = authorize();
    if (!second) return second.failure();
    // The lock held belongs to the first path; writing to another one would happen without that
    // file's lock.
    if (!paths_equal(first->path, second->path)) return Failure{"Document path changed while waiting to save."};
    if (second->file_gone && second->source == DocumentSource::Local && !save.overwrite_external_change) {
        return Failure{kGoneFromDisk};
    }

    // An existing file is compared with its stamp before it is replaced. A path without a file
    // goes through creation instead, which is how a jotta that is gone returns, or a local file
    // once the user chose to overwrite.
    if (second->path_exists) {
        if (auto error = write_over_granted_file(s.documents, window, *second, save.content, line_ending, encoding,
                                                 save.overwrite_external_change)) {
            return Failure{*error};
        }
    } else {
        if (auto error = create_new_document(first->path, save.content, line_ending, encoding)) return Failure{*error};
        // The other branch records the stamp inside its write function; creation does not, so it
        // is done here.
        remember_disk_stamp(s.documents, window, *second);
    }
    // The text is on disk by now. A failure from here on is reported without undoing the write,
    // and leaves the autosave entry unbound to this save. The steps below use the confirmed
    // grant's path and generation, not those read before the write.
    auto confirmed = s.documents.confirm_document_created(window, save.document_id, save.document_generation);
    if (!confirmed) return confirmed.failure();
    if (auto error = ensure_managed_in_notes_root(s.paths, s.storage, *confirmed)) return Failure{*error};
    if (auto error = upsert_tracked_file(s.storage, confirmed->path, confirmed->source)) return Failure{*error};
    s.autosave.bind_autosave_document(window, confirmed->path, confirmed->source, "auto", confirmed->document_id,
                                      confirmed->generation, line_ending, encoding, kWrittenGenerationUnknown);
    emit_recent_updated(s.events);
    return describe_document(*confirmed);
}

namespace {

// The jotta that autosave already made of the buffer is written in place.
Result<SavedUntitledJotta> rewrite_bound_jotta(const SavingServices& s, std::string_view window,
                                               const UntitledSave& save, const AutosaveSnapshot& entry,
                                               LineEnding line_ending, DocumentEncoding encoding) {
    // The snapshot's id and generation are what the grant is authorized with below, so a bound
    // path alone is not enough.
    if (!entry.bound_document_id || !entry.bound_generation) return Failure{"Saved jotta authorization is missing."};
    // The caller still holds the buffer's lock, so the order is buffer first, then path. Code that
    // needs both must keep that order, or two saves could wait for each other.
    SaveLockHandle lock = s.saves.save_lock_for_path(*entry.bound_path);
    SaveGuard guard(*lock);
    auto grant = s.documents.authorize_document(window, *entry.bound_document_id, *entry.bound_generation,
                                                GrantOperation::Write);
    if (!grant) return grant.failure();
    if (auto error = ensure_managed_in_notes_root(s.paths, s.storage, *grant)) return Failure{*error};
    // The lock was chosen by the snapshot's path, so the grant must still name that file, and
    // still as a jotta.
    if (!paths_equal(grant->path, *entry.bound_path) || grant->source != DocumentSource::Jottas) {
        return Failure{"Saved jotta authorization changed during save."};
    }
    if (auto error = write_over_granted_file(s.documents, window, *grant, save.content, line_ending, encoding,
                                             save.overwrite_external_change)) {
        return Failure{*error};
    }
    if (auto error = upsert_tracked_file(s.storage, grant->path, DocumentSource::Jottas)) return Failure{*error};
    s.autosave.bind_autosave_document(window, grant->path, DocumentSource::Jottas, std::string(save.language_hint),
                                      grant->document_id, grant->generation, line_ending, encoding,
                                      kWrittenGenerationUnknown);
    // Only the language of the suggestion is used: the jotta keeps its file name even when the new
    // text would suggest another.
    std::string language = langnaming::suggest_name_for_content(save.content, save.language_hint).language;
    emit_recent_updated(s.events);
    return SavedUntitledJotta{lossy_path_text(grant->path), grant->document_id, grant->generation,
                              std::move(language)};
}

}  // namespace

Result<SavedUntitledJotta> save_untitled_buffer(const SavingServices& s, std::string_view window,
                                                const UntitledSave& save) {
    auto format = resolve_save_format(s.autosave, window, save.eol, save.encoding);
    if (!format) return format.failure();
    const auto [line_ending, encoding] = *format;

    // The buffer's own lock: autosave submissions and flushes of this buffer wait, so it never
    // becomes two jottas.
    SaveLockHandle lock = s.saves.save_lock_for_untitled(window);
    SaveGuard guard(*lock);
    // Taken only after the lock is held, so a jotta that autosave made of this buffer during the
    // wait is seen here and rewritten, not created a second time.
    const auto entry = s.autosave.autosave_entry_snapshot(window);
    if (entry && entry->bound_path) {
        // The entry can be bound to a document of another source by now; writing the buffer's text
        // there would replace an unrelated file.
        if (entry->source != DocumentSource::Jottas) {
            return Failure{"The active document is no longer an untitled jotta."};
        }
        return rewrite_bound_jotta(s, window, save, *entry, line_ending, encoding);
    }

    // Creation takes the path's lock itself, tracks the file and announces the change to the
    // recent list, so only the binding is left to do here.
    auto created = create_jotta_file(s, {window, save.content, save.language_hint, line_ending, encoding});
    if (!created) return created.failure();
    // Done while the buffer's lock is still held: the next save or autosave to get it finds the
    // bound path, and a further explicit save then takes the rewrite route.
    s.autosave.bind_autosave_document(window, created->path, DocumentSource::Jottas, std::string(save.language_hint),
                                      created->document_id, created->document_generation, line_ending, encoding,
                                      kWrittenGenerationUnknown);
    return SavedUntitledJotta{created->path_text, created->document_id, created->document_generation,
                              created->detected_language};
}

}  // namespace vornalith

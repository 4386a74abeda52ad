/*
 * Guards writes to granted files by comparing the file's present disk stamp with the one kept in
 * the grant. Each successful write records a fresh stamp, so the window's next save does not
 * mistake its own write for a foreign change.
 */
#include "saving/checked_write.h"

#include "autosave/events.h"
#include "documents/io/atomic_writer.h"

namespace vornalith {

Status write_over_granted_file(DocumentRegistry& documents, std::string_view window, const GrantSnapshot& grant,
                               std::string_view text, LineEnding line_ending, DocumentEncoding encoding,
                               bool overwrite) {
    // A grant without a stamp has nothing to compare with, so its write goes ahead unchecked.
    if (!overwrite && grant.disk_stamp) {
        // A file that is gone has nothing to lose; our write brings it back.
        const auto now = disk_stamp_of(grant.path);
        if (now && *now != *grant.disk_stamp) return kChangedOnDisk;
    }
    if (auto error = write_document_atomic(grant.path, text, line_ending, encoding)) return error;
    remember_disk_stamp(documents, window, grant);
    return std::nullopt;
}

void remember_disk_stamp(DocumentRegistry& documents, std::string_view window, const GrantSnapshot& grant) {
    documents.record_disk_stamp(window, grant.document_id, disk_stamp_of(grant.path));
}

void hold_autosave_for_external_change(const SavingServices& s, std::string_view window, const GrantSnapshot& grant) {
    // False means there is no new hold to report, so the event is skipped.
    if (!s.autosave.hold_for_external_change(window)) return;
    emit_external_change(s.events, window, grant.document_id, kChangedOnDisk);
}

}  // namespace vornalith

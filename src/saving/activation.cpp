/*
 * Binds a window's autosave entry to a document the window may read, and answers the line ending
 * and encoding to keep for it. The grant is authorized first, then the notes folder rule is
 * checked, then the format is chosen. Binding comes last, so a refusal at either check leaves the
 * autosave entry as it was.
 */
#include "saving/activation.h"

#include "documents/io/reader.h"
#include "documents/registry/document_access.h"
#include "storage/settings.h"

namespace vornalith {

namespace {

DocumentEncoding default_encoding_setting(const AppStorage& storage) {
    auto stored = get_setting(storage, setting_keys::kDefaultEncoding);
    if (!stored || !*stored) return DocumentEncoding::Utf8;
    // A failed read of the setting, an unset one and a text that does not parse all end in UTF-8,
    // so activation never fails over this setting.
    auto parsed = parse_document_encoding(**stored);
    return parsed ? *parsed : DocumentEncoding::Utf8;
}

}  // namespace

Result<std::pair<LineEnding, DocumentEncoding>> activate_document_entry(const SavingServices& s,
                                                                      std::string_view window,
                                                                      std::string_view document_id,
                                                                      std::uint64_t document_generation,
                                                                      std::string language_hint) {
    auto grant = s.documents.authorize_document(window, document_id, document_generation, GrantOperation::Read);
    if (!grant) return grant.failure();
    if (auto error = ensure_managed_in_notes_root(s.paths, s.storage, *grant)) return Failure{*error};
    // Both halves come from the same place: a recorded read format supplies line ending and
    // encoding together, and without one both come from the settings.
    const std::pair<LineEnding, DocumentEncoding> format =
        grant->read_format ? std::pair{grant->read_format->line_ending, grant->read_format->encoding}
                           : std::pair{default_line_ending_setting(s.storage), default_encoding_setting(s.storage)};
    s.autosave.bind_autosave_document(window, grant->path, grant->source, std::move(language_hint),
                                      grant->document_id, grant->generation, format.first, format.second);
    return format;
}

}  // namespace vornalith

#include "saving/jotta_file.h"

#include <sys/stat.h>

#include <chrono>

#include "base/path_rules.h"
#include "documents/io/atomic_writer.h"
#include "documents/io/file_names.h"
#include "documents/recent_files.h"
#include "langnaming/langnaming.h"
#include "saving/checked_write.h"
#include "storage/notes_root.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

// How often a name that another program took between the search and the create is searched again.
constexpr int kTakenNameAttempts = 16;

std::string with_extension(std::string stem, const std::string& extension) {
    if (!extension.empty()) stem += "." + extension;
    return stem;
}

// The file name drawn from the content: the suggested stem (else the time-stamped one) and the
// language's extension, cleaned; answers the name and the language it was made for.
std::pair<std::string, std::string> jotta_file_name(std::string_view content, std::string_view language_hint) {
    langnaming::NameSuggestion suggestion = langnaming::suggest_name_for_content(content, language_hint);
    const std::string extension = langnaming::extension_for_language(suggestion.language);
    if (suggestion.stem) {
        // A stem is a slug, so cleaning normally keeps it; one it refuses or empties gives way to
        // the time-stamped name.
        auto cleaned = sanitize_file_name(with_extension(*suggestion.stem, extension));
        if (cleaned.ok() && !cleaned->empty()) return {std::move(*cleaned), std::move(suggestion.language)};
    }
    std::string stamped = with_extension(langnaming::timestamp_name(std::chrono::system_clock::now()), extension);
    return {std::move(stamped), std::move(suggestion.language)};
}

}  // namespace

Result<CreatedJotta> create_jotta_file(const SavingServices& s, const JottaRequest& request) {
    auto root = ensure_notes_root(s.storage, s.paths, true);
    if (!root) return root.failure();
    auto [name, language] = jotta_file_name(request.content, request.language_hint);

    // Reserve a free name under its save lock; another creation that held the lock may have taken
    // the name meanwhile, and then the next numbered name is tried. Another program may still take
    // it before the file is made: then the search starts again.
    std::filesystem::path path;
    SaveLockHandle lock;
    SaveGuard guard;
    Result<GrantSnapshot> grant = Failure{std::string()};
    for (int attempt = 0;; ++attempt) {
        auto candidate = unique_file_path(*root, name);
        if (!candidate) return candidate.failure();
        lock = s.saves.save_lock_for_path(*candidate);
        guard = SaveGuard(*lock);
        auto again = unique_file_path(*root, name);
        if (!again) return again.failure();
        if (!paths_equal(*candidate, *again)) {
            guard = SaveGuard();
            lock.reset();
            continue;
        }
        path = std::move(*candidate);
        grant = s.documents.grant_new_document_path(request.window, path, DocumentSource::Jottas,
                                                    DocumentPermissions::for_source(DocumentSource::Jottas));
        std::string cause;
        if (grant) {
            auto error = create_new_document(path, request.content, request.line_ending, request.encoding);
            if (!error) break;
            s.documents.revoke_document_grant(request.window, grant->document_id);
            cause = std::move(*error);
        } else {
            cause = grant.error();
        }
        struct stat info {};
        if (attempt + 1 >= kTakenNameAttempts || ::lstat(path.c_str(), &info) != 0) return Failure{cause};
        guard = SaveGuard();
        lock.reset();
    }

    auto confirmed = s.documents.confirm_document_created(request.window, grant->document_id, grant->generation);
    if (!confirmed) return confirmed.failure();
    remember_disk_stamp(s.documents, request.window, *confirmed);
    if (auto error = upsert_tracked_file(s.storage, path, DocumentSource::Jottas)) return Failure{*error};
    emit_recent_changed(s.events);

    CreatedJotta created;
    created.path = confirmed->path;
    created.path_text = lossy_path_text(confirmed->path);
    created.document_id = confirmed->document_id;
    created.document_generation = confirmed->generation;
    created.detected_language = std::move(language);
    return created;
}

void emit_document_created(EventSink& events, std::string_view window, const CreatedJotta& created) {
    Json payload;
    payload["path"] = created.path_text;
    payload["documentId"] = created.document_id;
    payload["documentGeneration"] = created.document_generation;
    payload["detectedLanguage"] = created.detected_language;
    events.emit_to(window, kDocumentCreatedEvent, payload);
}

}  // namespace vornalith

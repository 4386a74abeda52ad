/*
 * Turns paths picked in a dialog into grants for the calling window and works out where a Save As
 * dialog opens. An existing Save As target takes the same route as an opened file, while a new one
 * is validated and classified here. In both cases the permissions follow from the source, jotta or
 * local.
 */
#include "documents/chosen_paths.h"

#include <system_error>

#include "base/path_rules.h"
#include "documents/io/file_names.h"
#include "documents/registry/document_access.h"
#include "storage/notes_root.h"
#include "storage/tracked_files.h"

namespace vornalith {

Result<GrantSnapshot> grant_chosen_document(const DocumentServices& s, std::string_view window,
                                            const std::filesystem::path& chosen) {
    auto classified = classify_document_path(s.storage, s.paths, chosen);
    if (!classified) return classified.failure();
    // The grant is made for the path that classification returned, not for `chosen` as it came
    // from the dialog.
    const auto& [path, source] = *classified;
    return s.documents.authorize_document_path(window, path, source, DocumentPermissions::for_source(source));
}

namespace {

std::optional<std::filesystem::path> existing_folder(const std::filesystem::path& folder) {
    std::error_code error;
    // With the error_code overload a folder that cannot be examined counts as missing instead of
    // throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    return folder;
}

}  // namespace

Result<SaveAsStart> save_as_start(const DocumentServices& s, std::string_view window,
                                  const std::optional<std::string>& current_document_id,
                                  const std::optional<std::uint64_t>& current_generation,
                                  const std::optional<std::string>& suggested_name) {
    // Both values are needed; an id without a generation is treated as no current document.
    if (current_document_id && current_generation) {
        // The grant is looked up first because its path is needed even when authorization is
        // refused below. A document the window has no grant for is a failure, not a reason to fall
        // back.
        auto known = s.documents.find_grant(window, *current_document_id, *current_generation);
        if (!known) return known.failure();
        auto grant = authorize_document_access(s.paths, s.storage, s.documents, window, *current_document_id,
                                               *current_generation, GrantOperation::Read);
        if (grant) return SaveAsStart{grant->path.parent_path(), lossy_file_name(grant->path)};
        const auto folder = existing_folder(known->path.parent_path());
        // If /home/u/a/x.csv is refused and /home/u/a is gone, the dialog starts in the home
        // folder and still proposes x.csv. When the home folder is missing too, no folder is
        // given.
        return SaveAsStart{folder ? folder : existing_folder(s.paths.home), lossy_file_name(known->path)};
    }
    SaveAsStart start;
    if (auto root = ensure_notes_root(s.storage, s.paths, true)) {
        start.folder = std::move(*root);
    } else {
        start.folder = existing_folder(s.paths.home);
    }
    // The suggestion is used only without a current document, whose own name wins above. Cleaning
    // can leave a name that is still not allowed, so the result is validated, and a refused name
    // fails the whole call.
    if (suggested_name) {
        auto cleaned = sanitize_file_name(*suggested_name);
        if (!cleaned) return cleaned.failure();
        if (auto invalid = validate_file_name(*cleaned)) return Failure{*invalid};
        start.file_name = std::move(*cleaned);
    }
    return start;
}

Result<GrantSnapshot> grant_chosen_save_path(const DocumentServices& s, std::string_view window,
                                             const std::filesystem::path& chosen) {
    std::error_code missing;
    // A path whose state cannot be determined also counts as not existing and goes on to the
    // validation of new paths.
    if (std::filesystem::exists(chosen, missing)) return grant_chosen_document(s, window, chosen);
    auto target = validate_new_document_path(chosen);
    if (!target) return target.failure();
    DocumentSource source = DocumentSource::Local;
    // Without a usable notes folder the target stays a local file. With one, a failed inside test
    // is an error, so that a possible jotta is not granted as local.
    if (auto root = ensure_notes_root(s.storage, s.paths, false)) {
        auto inside = is_inside_root(*target, *root);
        if (!inside) return inside.failure();
        if (*inside) source = DocumentSource::Jottas;
    }
    return s.documents.grant_new_document_path(window, *target, source, DocumentPermissions::for_source(source));
}

}  // namespace vornalith

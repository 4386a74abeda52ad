// The open, Save As and notes-folder dialogs. A chosen path reaches the page only as a grant of the
// calling window, described as a document descriptor.
#include <cstdlib>

#include "app/catalogue.h"
#include "base/path_rules.h"
#include "commands/families.h"
#include "documents/io/file_names.h"
#include "documents/registry/document_access.h"
#include "documents/registry/document_registry.h"
#include "storage/notes_root.h"
#include "storage/settings.h"
#include "storage/tracked_files.h"

namespace vornalith::commands {

namespace {

Outcome describe(const Result<GrantSnapshot>& grant) {
    if (!grant) return Outcome::fail(grant.error());
    return Outcome::json(describe_document(*grant).to_json());
}

Outcome pick_document(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    auto chosen = call.app().dialogs().pick_file(call.window(), {});
    if (!chosen) return Outcome::null();
    auto classified = classify_document_path(*storage, call.app().paths(), *chosen);
    if (!classified) return Outcome::fail(classified.error());
    const auto& [path, source] = *classified;
    return describe(documents->authorize_document_path(call.window(), path, source, DocumentPermissions::for_source(source)));
}

// Where Save As starts: the current document's folder and name, else the notes folder and the
// cleaned suggested name. Every check runs before the dialog is shown.
Result<SaveDialogOptions> save_dialog_start(CommandCall& call, const AppStorage& storage, DocumentRegistry& documents) {
    SaveDialogOptions options;
    options.title = "Save As";
    auto id = call.opt<std::string>("currentDocumentId");
    auto generation = call.opt<std::uint64_t>("currentDocumentGeneration");
    auto suggested = call.opt<std::string>("suggestedName");
    if (id && generation) {
        auto grant = authorize_document_access(call.app().paths(), storage, documents, call.window(), *id, *generation,
                                               GrantOperation::Read);
        if (!grant) return grant.failure();
        options.folder = grant->path.parent_path();
        options.file_name = lossy_file_name(grant->path);
        return options;
    }
    auto root = ensure_notes_root(storage, call.app().paths(), true);
    if (!root) return root.failure();
    options.folder = *root;
    if (suggested) {
        auto cleaned = sanitize_file_name(*suggested);
        if (!cleaned) return cleaned.failure();
        if (auto invalid = validate_file_name(*cleaned)) return Failure{*invalid};
        options.file_name = *cleaned;
    }
    return options;
}

Outcome pick_save_document(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    auto options = save_dialog_start(call, *storage, *documents);
    if (!options) return Outcome::fail(options.error());
    auto chosen = call.app().dialogs().pick_save_file(call.window(), *options);
    if (!chosen) return Outcome::null();

    const AppPaths& paths = call.app().paths();
    std::error_code missing;
    if (std::filesystem::exists(*chosen, missing)) {
        auto classified = classify_document_path(*storage, paths, *chosen);
        if (!classified) return Outcome::fail(classified.error());
        const auto& [path, source] = *classified;
        return describe(documents->authorize_document_path(call.window(), path, source,
                                                           DocumentPermissions::for_source(source)));
    }
    auto target = validate_new_document_path(*chosen);
    if (!target) return Outcome::fail(target.error());
    DocumentSource source = DocumentSource::Local;
    if (auto root = ensure_notes_root(*storage, paths, false)) {
        auto inside = is_inside_root(*target, *root);
        if (!inside) return Outcome::fail(inside.error());
        if (*inside) source = DocumentSource::Jottas;
    }
    return describe(documents->grant_new_document_path(call.window(), *target, source,
                                                       DocumentPermissions::for_source(source)));
}

// The checks of a folder chosen as the notes folder; answers the candidate folder.
Result<std::filesystem::path> validate_chosen_notes_root(const std::filesystem::path& chosen, const AppPaths& paths) {
    std::error_code error;
    std::filesystem::path candidate = std::filesystem::canonical(chosen, error);
    if (!error) {
        if (!std::filesystem::is_directory(candidate)) return Failure{"Notes root must be a directory."};
    } else {
        if (!chosen.has_relative_path() || !chosen.has_parent_path()) {
            return Failure{"Notes root cannot be a filesystem root."};
        }
        auto parent = std::filesystem::canonical(chosen.parent_path(), error);
        if (error) return Failure{"Notes root parent directory does not exist."};
        if (!chosen.has_filename()) return Failure{"Notes root must name a directory."};
        candidate = parent / chosen.filename();
    }
    if (candidate == candidate.root_path()) return Failure{"Notes root cannot be a filesystem root."};
    // The home folder, or a folder above it, would give jotta rights to every file of the user.
    if (const char* home_env = std::getenv("HOME"); home_env && *home_env) {
        auto home = std::filesystem::canonical(home_env, error);
        if (!error) {
            if (paths_equal(candidate, home)) {
                return Failure{"Notes root cannot be your home directory itself; choose a subfolder."};
            }
            auto above = is_inside_root(home, candidate);
            if (above && *above) return Failure{"Notes root cannot be a folder that contains the user profile directory."};
        }
    }
    return candidate;
}

Outcome pick_notes_root(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    OpenDialogOptions options;
    options.title = "Choose Vornalith notes folder";
    auto chosen = call.app().dialogs().pick_folder(call.window(), options);
    if (!chosen) return Outcome::null();
    auto candidate = validate_chosen_notes_root(*chosen, call.app().paths());
    if (!candidate) return Outcome::fail(candidate.error());
    std::error_code error;
    auto canonical = std::filesystem::canonical(*chosen, error);
    if (error) return Outcome::fail("Cannot resolve selected notes folder: " + error.message());
    const std::string text = lossy_path_text(canonical);
    if (auto failed = write_setting(*storage, setting_keys::kNotesRoot, text)) return Outcome::fail(*failed);
    return Outcome::json(text);
}

}  // namespace

void register_dialog_commands(CommandTable& table) {
    table.set(CommandId::pick_document, &pick_document);
    table.set(CommandId::pick_save_document, &pick_save_document);
    table.set(CommandId::pick_notes_root, &pick_notes_root);
}

}  // namespace vornalith::commands

/*
 * Answers which notes folder is configured and which is the default, and clears the configured
 * one.
 */
#include "storage/notes_root.h"

#include "commands/settings/handlers.h"
#include "storage/settings.h"

namespace vornalith::commands::settings {

Outcome reset_notes_root(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    // Writes no value for the key instead of storing the default path as if it had been chosen.
    return Outcome::from_error_text(write_setting(*storage, setting_keys::kNotesRoot, std::nullopt));
}

Outcome resolve_notes_root(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto root = configured_notes_root(*storage, call.app().paths());
    if (!root) return Outcome::fail(root.error());
    return Outcome::json(lossy_path_text(*root));
}

Outcome resolve_default_notes_root(CommandCall& call) {
    // Storage is not consulted, so this answers the default folder even while another one is
    // configured.
    auto root = default_notes_root(call.app().paths());
    if (!root) return Outcome::fail(root.error());
    return Outcome::json(lossy_path_text(*root));
}

}  // namespace vornalith::commands::settings

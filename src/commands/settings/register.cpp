/*
 * Binds the ids of the settings family to handlers that are defined in several source files and
 * declared together in commands/settings/handlers.h. A new handler needs its declaration there and
 * a line here before the table can reach it.
 */
#include "app/catalogue.h"
#include "commands/families.h"
#include "commands/settings/handlers.h"

namespace vornalith::commands {

void register_settings_commands(CommandTable& table) {
    table.set(CommandId::get_app_setting, &settings::get_app_setting);
    table.set(CommandId::get_all_settings, &settings::get_all_settings);
    table.set(CommandId::set_app_setting, &settings::set_app_setting);
    table.set(CommandId::reset_notes_root, &settings::reset_notes_root);
    table.set(CommandId::resolve_notes_root, &settings::resolve_notes_root);
    table.set(CommandId::resolve_default_notes_root, &settings::resolve_default_notes_root);
    // These three also use the window's document grants, while the handlers above need only
    // storage and the application paths.
    table.set(CommandId::untrack_local_file, &settings::untrack_local_file);
    table.set(CommandId::get_last_active_document, &settings::get_last_active_document);
    table.set(CommandId::set_last_active_document, &settings::set_last_active_document);
}

}  // namespace vornalith::commands

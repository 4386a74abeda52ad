/*
 * Binds the ids of the file commands to the handlers declared in handlers.h. register_all calls it
 * while the table is being built, and a new file handler needs its own line here before the table
 * can dispatch it.
 */
#include "app/catalogue.h"
#include "commands/families.h"
#include "commands/file/handlers.h"

namespace vornalith::commands {

void register_file_commands(CommandTable& table) {
    table.set(CommandId::read_file_content, &file::read_file_content);
    table.set(CommandId::cancel_file_read, &file::cancel_file_read);
    table.set(CommandId::delete_file, &file::delete_file);
    table.set(CommandId::reveal_document, &file::reveal_document);
    table.set(CommandId::rename_file, &file::rename_file);
    table.set(CommandId::duplicate_file, &file::duplicate_file);
    table.set(CommandId::duplicate_local_file_as_jotta, &file::duplicate_local_file_as_jotta);
    table.set(CommandId::get_recent_files, &file::get_recent_files);
}

}  // namespace vornalith::commands

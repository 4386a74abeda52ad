// Each command family registers its handlers in the command table.
#pragma once

namespace vornalith {
class CommandTable;
}

namespace vornalith::commands {

void register_app_commands(CommandTable& table);        // app information, links, memory, menu flags
void register_update_commands(CommandTable& table);     // update checks and installs
void register_external_commands(CommandTable& table);   // files from outside
void register_settings_commands(CommandTable& table);   // settings, notes folder, tracked files, last active
void register_file_commands(CommandTable& table);       // reading, deleting, revealing, renaming, duplicating, recent
void register_dialog_commands(CommandTable& table);     // open, save and folder pickers
void register_autosave_commands(CommandTable& table);   // saving and autosave
void register_clipboard_commands(CommandTable& table);  // chunked clipboard copies
void register_detection_commands(CommandTable& table);  // language detection
void register_naming_commands(CommandTable& table);     // file-name suggestion
void register_transform_commands(CommandTable& table);  // text transformations and indentation detection
void register_search_commands(CommandTable& table);     // the sidebar's library search
void register_findstats_commands(CommandTable& table);  // the editor's find scan
void register_csv_commands(CommandTable& table);        // CSV table sessions
void register_markdown_commands(CommandTable& table);   // the Markdown preview: render, images, links

inline void register_all(CommandTable& table) {
    register_app_commands(table);
    register_update_commands(table);
    register_external_commands(table);
    register_settings_commands(table);
    register_file_commands(table);
    register_dialog_commands(table);
    register_autosave_commands(table);
    register_clipboard_commands(table);
    register_detection_commands(table);
    register_naming_commands(table);
    register_transform_commands(table);
    register_search_commands(table);
    register_findstats_commands(table);
    register_csv_commands(table);
    register_markdown_commands(table);
}

}  // namespace vornalith::commands

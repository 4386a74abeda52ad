#include "app/catalogue.h"

#include <cstdio>
#include <cstdlib>


namespace vornalith {

namespace {

constexpr std::array<CommandSpec, kCommandCount> kCatalogue{{
    // application, information and updates
    {"get_app_info", Runs::Main},
    {"open_about_link", Runs::Main},
    {"get_memory_info", Runs::Main},
    {"set_menu_word_wrap", Runs::Main},
    {"set_menu_save_enabled", Runs::Main},
    {"take_external_open_request", Runs::Main},
    {"check_for_updates", Runs::Task},
    {"install_available_update", Runs::Task},
    // settings, notes folder and tracked files
    {"get_app_setting", Runs::Main},
    {"get_all_settings", Runs::Main},
    {"set_app_setting", Runs::Main},
    {"reset_notes_root", Runs::Main},
    {"resolve_notes_root", Runs::Main},
    {"resolve_default_notes_root", Runs::Main},
    {"untrack_local_file", Runs::Main},
    {"get_recent_files", Runs::Main},
    {"get_last_active_document", Runs::Main},
    {"set_last_active_document", Runs::Main},
    // documents, dialogs and autosave
    {"read_file_content", Runs::Task},
    {"cancel_file_read", Runs::Main},
    {"delete_file", Runs::Task},
    {"reveal_document", Runs::Main},
    {"write_file_content", Runs::Task},
    {"save_untitled_jotta", Runs::Task},
    {"rename_file", Runs::Task},
    {"pick_document", Runs::Task},
    {"pick_save_document", Runs::Task},
    {"pick_notes_root", Runs::Task},
    {"duplicate_file", Runs::Task},
    {"duplicate_local_file_as_jotta", Runs::Task},
    {"autosave_activate_untitled", Runs::Main},
    {"autosave_activate_document", Runs::Main},
    {"autosave_notify_changed", Runs::Main},
    {"autosave_set_csv_mode", Runs::Main},
    {"autosave_set_eol", Runs::Main},
    {"autosave_set_language_hint", Runs::Main},
    {"autosave_submit_content", Runs::Task},
    {"autosave_flush_before_switch", Runs::Task},
    {"prepare_close", Runs::Task},
    // clipboard, detection, naming, tables, search, preview and transformations
    {"clipboard_write_chunk", Runs::Task},
    {"detect_language", Runs::Main},
    {"detect_by_filename", Runs::Main},
    {"suggest_jotta_name", Runs::Main},
    {"suggest_name_for_file", Runs::Main},
    {"csv_initialize", Runs::Task},
    {"csv_get_rows", Runs::Main},
    {"csv_get_cell", Runs::Main},
    {"csv_mutate", Runs::Main},
    {"csv_undo", Runs::Main},
    {"csv_redo", Runs::Main},
    {"csv_flush_text", Runs::Task},
    {"csv_copy_to_clipboard", Runs::Task},
    {"csv_dispose", Runs::Main},
    {"csv_cancel", Runs::Main},
    {"search_sidebar_files", Runs::Task},
    {"cancel_sidebar_search", Runs::Main},
    {"editor_find_scan", Runs::Task},
    {"editor_find_selection", Runs::Main},
    {"cancel_editor_find", Runs::Main},
    {"render_markdown_preview", Runs::Task},
    {"read_markdown_preview_asset", Runs::Task},
    {"open_markdown_link", Runs::Task},
    {"cancel_markdown_preview", Runs::Main},
    {"execute_transformation", Runs::Task},
    {"cancel_transformation", Runs::Main},
    {"editor_detect_indent", Runs::Main},
}};

}  // namespace

CommandTable::CommandTable() : specs_(kCatalogue) {}

void CommandTable::set(std::string_view name, CommandHandler handler) {
    for (auto& spec : specs_) {
        if (spec.name == name) {
            spec.handler = handler;
            return;
        }
    }
    std::fprintf(stderr, "dispatcher: no catalogued command named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

const CommandSpec* CommandTable::find(std::string_view name) const {
    for (const auto& spec : specs_) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace vornalith

// The user's settings: one text value per key in `app_settings`. A key without a row has its
// default, which the reader applies. Values written by the page pass `validate_app_setting` first.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "storage/app_storage.h"

namespace vornalith {

namespace setting_keys {
inline constexpr std::string_view kTheme = "theme";
inline constexpr std::string_view kFontSize = "font_size";
inline constexpr std::string_view kWordWrap = "word_wrap";
inline constexpr std::string_view kSidebarWidth = "sidebar_width";
inline constexpr std::string_view kSidebarOpen = "sidebar_open";
inline constexpr std::string_view kStartupBehavior = "startup_behavior";
inline constexpr std::string_view kLastActiveFile = "last_active_file";
inline constexpr std::string_view kDefaultIndentMode = "default_indent_mode";
inline constexpr std::string_view kDefaultIndentSize = "default_indent_size";
inline constexpr std::string_view kConfirmBeforeDelete = "confirm_before_delete";
inline constexpr std::string_view kDefaultLineEnding = "default_line_ending";
inline constexpr std::string_view kDefaultEncoding = "default_encoding";
inline constexpr std::string_view kAutomaticUpdateChecks = "automatic_update_checks";
inline constexpr std::string_view kNotesRoot = "notes_root";
}  // namespace setting_keys

// The stored value, or none when the key has no row.
Result<std::optional<std::string>> get_setting(const AppStorage& storage, std::string_view key);
// Upserts the value with the current time; none deletes the row (a missing row is no failure).
Status write_setting(const AppStorage& storage, std::string_view key, const std::optional<std::string>& value);
// Every stored row, key to value.
Result<std::map<std::string, std::string>> get_all_settings(const AppStorage& storage);

// The rules a value written through `set_app_setting` must pass; the refusal sentence otherwise.
// `notes_root` is always refused here: only the folder picker writes it.
Status validate_app_setting(std::string_view key, const std::optional<std::string>& value);
Status validate_last_active_file(std::string_view value);

}  // namespace vornalith

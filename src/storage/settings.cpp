/*
 * Reads and writes the settings table and checks values before they are stored. Each storage call
 * opens its own connection, which closes on return, so nothing is cached between calls. Writing
 * does not validate: a caller with a value from outside must run the validator first. The
 * validator finds the rule by key and hands the text to small checkers, which return nothing on
 * success or the sentence to show.
 */
#include "storage/settings.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/echo.h"
#include "base/formats.h"

namespace vornalith {

namespace {

// Counted in bytes, not characters; a path of exactly this size still passes.
constexpr std::size_t kMaxLastActiveFileBytes = 32'768;

using namespace setting_keys;

// A whole text of an optional sign and ASCII digits that fits in a signed 32-bit integer.
std::optional<std::int32_t> parse_i32(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    // Either sign is consumed, but only a minus makes the number negative.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Refuses an empty text and a sign with no digits.
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Leaving here keeps a long row of digits from overflowing the 64-bit value. The limit is
        // one above the maximum because the smallest number has that magnitude: 2147483648 gets
        // through the loop, then passes below as -2147483648 and is refused without the minus.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// The comparison is exact, so "Dark" does not match "dark". `message` is returned as the refusal.
Status check_choice(std::string_view value, std::initializer_list<std::string_view> allowed, std::string message) {
    for (std::string_view choice : allowed) {
        if (value == choice) return std::nullopt;
    }
    return message;
}

Status check_flag(std::string_view value, std::string_view label) {
    return check_choice(value, {"true", "false"}, std::string(label) + " must be \"true\" or \"false\".");
}

// Both bounds are allowed. For the font size, 10 to 24, "24" passes, "25" is reported as out of
// range, and "12.5" or "12px" as not a number.
Status check_range(std::string_view value, std::string_view label, int low, int high) {
    auto number = parse_i32(value);
    if (!number) return std::string(label) + " must be a number, got \"" + std::string(value) + "\".";
    if (*number < low || *number > high) {
        return std::string(label) + " must be between " + std::to_string(low) + " and " + std::to_string(high) +
               ", got " + std::to_string(*number) + ".";
    }
    return std::nullopt;
}

}  // namespace

// One step is enough, as `key` is the primary key and can match one row at most. A missing row is
// a success with no value, so callers can tell it from a failed read.
Result<std::optional<std::string>> get_setting(const AppStorage& storage, std::string_view key) {
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    auto statement = connection->prepare("SELECT value FROM app_settings WHERE key = ?1");
    auto failed = [](const std::string& error) { return Failure{"Failed to read app setting: " + error}; };
    if (!statement) return failed(statement.error());
    if (auto error = statement->bind(1, key)) return failed(*error);
    switch (statement->step()) {
        case sqlite::Statement::Step::Done: return std::optional<std::string>();
        case sqlite::Statement::Step::Error: return failed(statement->error_message());
        case sqlite::Statement::Step::Row: break;
    }
    // Copies the text out while the statement still stands on its row. A value that is not stored
    // as text is a failure.
    auto value = statement->text(0);
    if (!value) return failed(value.error());
    return std::optional<std::string>(std::move(*value));
}

// The value picks the statement: an upsert when present, a delete when absent. A failure to open
// the connection is returned without the prefix.
Status write_setting(const AppStorage& storage, std::string_view key, const std::optional<std::string>& value) {
    auto connection = open_connection(storage);
    if (!connection) return connection.error();
    const std::string prefix = value ? "Failed to write app setting: " : "Failed to delete app setting: ";
    auto statement = connection->prepare(
        value ? "INSERT INTO app_settings (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
                "value = excluded.value, updated_at = excluded.updated_at"
              : "DELETE FROM app_settings WHERE key = ?1");
    if (!statement) return prefix + statement.error();
    // The first failed bind stops the others. The delete has just one parameter, so binding the
    // second or third there would fail; hence the tests on `value`.
    Status error = statement->bind(1, key);
    if (!error && value) error = statement->bind(2, *value);
    if (!error && value) error = statement->bind(3, now_millis());
    if (error) return prefix + *error;
    if (statement->step() == sqlite::Statement::Step::Error) return prefix + statement->error_message();
    return std::nullopt;
}

// All or nothing: a single row that cannot be read fails the whole call, and no partial map is
// returned.
Result<std::map<std::string, std::string>> get_all_settings(const AppStorage& storage) {
    auto connection = open_connection(storage);
    if (!connection) return connection.failure();
    auto statement = connection->prepare("SELECT key, value FROM app_settings");
    if (!statement) return Failure{"Failed to prepare all settings query: " + statement.error()};
    std::map<std::string, std::string> settings;
    // `first` holds until a row has been read, so an error on the first step is reported as a
    // failed query and a later one as a bad row.
    for (bool first = true;; first = false) {
        const auto step = statement->step();
        if (step == sqlite::Statement::Step::Done) break;
        if (step == sqlite::Statement::Step::Error) {
            return Failure{(first ? "Failed to execute all settings query: " : "Failed to parse setting row: ") +
                           statement->error_message()};
        }
        auto key = statement->text(0);
        if (!key) return Failure{"Failed to parse setting row: " + key.error()};
        auto value = statement->text(1);
        if (!value) return Failure{"Failed to parse setting row: " + value.error()};
        settings[std::move(*key)] = std::move(*value);
    }
    return settings;
}

Status validate_last_active_file(std::string_view value) {
    if (value.size() > kMaxLastActiveFileBytes) return "Last active file path is too long.";
    // The path goes to stat as a C string, which would end at an embedded NUL and check a
    // different path from the one stored.
    if (value.find('\0') != std::string_view::npos) return "Last active file path contains an invalid character.";
    if (value.empty() || value.front() != '/') return "Last active file path must be absolute.";
    struct stat info {};
    if (::stat(std::string(value).c_str(), &info) != 0) {
        // A file that no longer exists is accepted, so the setting can outlive it. Other errors,
        // such as a folder that may not be searched, refuse the value.
        if (errno == ENOENT) return std::nullopt;
        return std::string("Cannot validate last active file path: ") + std::strerror(errno);
    }
    // stat follows links, so a link to a regular file passes while a directory does not.
    if (!S_ISREG(info.st_mode)) return "Last active file path must identify a regular file.";
    return std::nullopt;
}

// The order matters: an unknown key and `notes_root` are refused even when the value is absent,
// which would delete the row. For the other keys an absent value passes and returns the setting to
// its default.
Status validate_app_setting(std::string_view key, const std::optional<std::string>& value) {
    // Must agree with the chain of tests below. A key added here without its own test falls
    // through to the last line and is checked as the update flag.
    static constexpr std::array kKnown{kTheme,           kFontSize,          kWordWrap,           kSidebarWidth,
                                       kSidebarOpen,     kStartupBehavior,   kLastActiveFile,     kDefaultIndentMode,
                                       kDefaultIndentSize, kConfirmBeforeDelete, kDefaultLineEnding, kDefaultEncoding,
                                       kAutomaticUpdateChecks, kNotesRoot};
    bool known = false;
    for (std::string_view k : kKnown) known = known || k == key;
    if (!known) return "Unknown setting key: " + echoed_value(key);
    if (key == kNotesRoot) return "Notes root can only be changed through the native folder picker.";
    if (!value) return std::nullopt;
    const std::string_view v = *value;

    if (key == kTheme) return check_choice(v, {"dark", "light"}, "Theme must be \"dark\" or \"light\".");
    if (key == kFontSize) return check_range(v, "Font size", 10, 24);
    if (key == kWordWrap) return check_flag(v, "Word wrap");
    if (key == kSidebarWidth) return check_range(v, "Sidebar width", 15, 30);
    if (key == kSidebarOpen) return check_flag(v, "Sidebar open");
    if (key == kStartupBehavior) {
        return check_choice(v, {"new", "last"}, "Startup behavior must be \"new\" or \"last\".");
    }
    if (key == kLastActiveFile) return validate_last_active_file(v);
    if (key == kDefaultIndentMode) {
        return check_choice(v, {"spaces", "tab"}, "Default indent mode must be \"spaces\" or \"tab\".");
    }
    if (key == kDefaultIndentSize) return check_range(v, "Default indent size", 1, 8);
    if (key == kConfirmBeforeDelete) return check_flag(v, "Confirm before delete");
    if (key == kDefaultLineEnding) {
        if (!parse_line_ending(v)) return std::string(line_ending_setting_error());
        return std::nullopt;
    }
    // Here the parser's own message is shown, unlike the line ending, which has one fixed
    // sentence.
    if (key == kDefaultEncoding) {
        auto encoding = parse_document_encoding(v);
        if (!encoding) return encoding.error();
        return std::nullopt;
    }
    // The one known key left at this point is `kAutomaticUpdateChecks`.
    return check_flag(v, "Automatic update checks");
}

}  // namespace vornalith

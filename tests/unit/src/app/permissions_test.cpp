// The allow list: exactly the catalogued commands and 11 framework keys, for the window "main"
// and a local page only.
#include <gtest/gtest.h>

#include <set>

#include "app/catalogue.h"
#include "app/permissions.h"

namespace vornalith {
namespace {

// These views point at string literals, which last as long as the program. The set drops repeats,
// so the 11 counted below holds only while the entries stay distinct.
const std::set<std::string_view> kFrameworkKeys = {
    "plugin:clipboard-manager|write_text", "plugin:event|emit",        "plugin:event|listen",
    "plugin:event|unlisten",               "plugin:os|os_type",        "plugin:window|close",
    "plugin:window|internal_toggle_maximize", "plugin:window|is_maximized", "plugin:window|minimize",
    "plugin:window|start_dragging",        "plugin:window|toggle_maximize",
};

TEST(Permissions, GrantsTheCatalogueAndElevenFrameworkKeysInByteOrder) {
    const auto& keys = allowed_command_keys();
    std::set<std::string_view> expected = kFrameworkKeys;
    const CommandTable table;  // a temporary would end before the loop reads its specs
    // Names are views too; a repeated or clashing one would shrink the set and fail the size check
    // that follows.
    for (const auto& spec : table.specs()) expected.insert(spec.name);
    ASSERT_EQ(expected.size(), kCommandCount + 11);  // no command is named like a framework key
    // Comparing sets ignores the order of the keys, which the next check covers.
    EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()), expected);
    // Views compare byte by byte, so '-' (0x2D) sorts before '|' (0x7C), whatever the locale.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (std::string_view key : keys) EXPECT_TRUE(check_command_access(key, "main", ExecutionContext::Local)) << key;
    // Served although the page never calls them.
    EXPECT_TRUE(check_command_access("pick_notes_root", "main", ExecutionContext::Local));
    EXPECT_TRUE(check_command_access("csv_cancel", "main", ExecutionContext::Local));
}

TEST(Permissions, OtherWindowsAndRemotePagesAreRefusedEveryKey) {
    for (std::string_view key : allowed_command_keys()) {
        // Near misses of "main" in case, trailing space and length, then an empty label and a
        // wildcard, which must not match as a pattern.
        for (std::string_view window : {"Main", "main ", "mainx", "", "second", "*"}) {
            EXPECT_FALSE(check_command_access(key, window, ExecutionContext::Local)) << key << " from " << window;
        }
        EXPECT_FALSE(check_command_access(key, "main", ExecutionContext::Remote)) << key;
    }
}

// Window and context are the admitted ones here, so a refusal can come from the key alone.
// "plugin:event|emit_to" begins with the granted "plugin:event|emit", so matching by prefix would
// let it through.
TEST(Permissions, OnlyTheExactKeyIsAdmitted) {
    for (std::string_view key : {"read-file-content", "Read_file_content", "plugin:read_file_content",
                                 "plugin:event|emit_to", "plugin:window|set_title", "plugin:window|maximize",
                                 "plugin:clipboard-manager|read_text", "plugin:opener|open_url", "plugin:updater|check",
                                 "plugin:window-state|save_window_state", "plugin:app|version", "plugin:dialog|open",
                                 "core:window|close", "plugin:window|close ", ""}) {
        EXPECT_FALSE(check_command_access(key, "main", ExecutionContext::Local)) << key;
    }
}

}  // namespace
}  // namespace vornalith

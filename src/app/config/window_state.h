// Saved window geometry, by window label, in ".window-state.json" of the configuration folder.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vornalith::config {

inline constexpr std::string_view kWindowStateFile = ".window-state.json";

struct WindowGeometry {
    int width = 0;
    int height = 0;
    std::optional<int> x;  // absent: the window manager places the window
    std::optional<int> y;
    bool maximized = false;
    bool fullscreen = false;
};

using WindowStates = std::map<std::string, WindowGeometry, std::less<>>;

// Entries that do not have a positive size are dropped; a file that is no JSON gives no entries.
WindowStates parse_window_states(std::string_view text);
std::string serialize_window_states(const WindowStates& states);

WindowStates load_window_states(const std::filesystem::path& file);
// Written through a temporary file beside it and a rename; answers the error text on failure.
std::optional<std::string> save_window_states(const std::filesystem::path& file, const WindowStates& states);

}  // namespace vornalith::config

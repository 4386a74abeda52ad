/*
 * Converts window geometry to JSON text and back, and keeps that text in a file. Loading is
 * lenient: a file that cannot be opened gives an empty map, and an unusable entry is passed over
 * while the others are kept. Saving serialises the map into a temporary file, flushes it and
 * renames it over the target, so a failed write leaves the previous file in place. An empty
 * optional from saving means success.
 */
#include "app/config/window_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/json_read.h"

namespace vornalith::config {

namespace {

std::optional<int> int_field(const Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<std::int64_t>();
    // Half the range of int, so that the sum of two accepted values, such as a position and a
    // size, still fits: twice 1073741823 is 2147483646.
    if (value < INT32_MIN / 2 || value > INT32_MAX / 2) return std::nullopt;
    return static_cast<int>(value);
}

bool bool_field(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

WindowStates parse_window_states(std::string_view text) {
    WindowStates states;
    const Json json = read_json(text);
    if (!json.is_object()) return states;
    for (const auto& [label, entry] : json.items()) {
        if (!entry.is_object()) continue;
        WindowGeometry geometry;
        const auto width = int_field(entry, "width");
        const auto height = int_field(entry, "height");
        if (!width || !height || *width <= 0 || *height <= 0) continue;
        geometry.width = *width;
        geometry.height = *height;
        geometry.x = int_field(entry, "x");
        geometry.y = int_field(entry, "y");
        // A position counts only as a pair: an entry with x 40 and no y loses both and reads as
        // having no position.
        if (!geometry.x || !geometry.y) geometry.x = geometry.y = std::nullopt;
        geometry.maximized = bool_field(entry, "maximized");
        geometry.fullscreen = bool_field(entry, "fullscreen");
        states[label] = geometry;
    }
    return states;
}

std::string serialize_window_states(const WindowStates& states) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [label, geometry] : states) {
        nlohmann::json entry{{"width", geometry.width},
                             {"height", geometry.height},
                             {"maximized", geometry.maximized},
                             {"fullscreen", geometry.fullscreen}};
        if (geometry.x && geometry.y) {
            entry["x"] = *geometry.x;
            entry["y"] = *geometry.y;
        }
        json[label] = entry;
    }
    return json.dump(2) + "\n";
}

WindowStates load_window_states(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return parse_window_states(text.str());
}

std::optional<std::string> save_window_states(const std::filesystem::path& file, const WindowStates& states) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "Failed to create " + file.parent_path().string() + ": " + ec.message();
    const std::string text = serialize_window_states(states);
    // In the target's own folder, so the rename stays within one file system and replaces the
    // target in one step. The process id keeps two running programs from writing to the same
    // temporary file.
    const std::filesystem::path temp =
        file.parent_path() / ("." + file.filename().string() + "." + std::to_string(getpid()) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "Failed to write " + temp.string() + ": " + errno_text();
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Taken before close and unlink, which may overwrite errno.
            const std::string error = errno_text();
            ::close(fd);
            ::unlink(temp.c_str());
            return "Failed to write " + temp.string() + ": " + error;
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents. The descriptor is closed even when fsync fails.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const std::string error = errno_text();
        ::unlink(temp.c_str());
        return "Failed to write " + temp.string() + ": " + error;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string error = errno_text();
        ::unlink(temp.c_str());
        return "Failed to replace " + file.string() + ": " + error;
    }
    // Flushing the folder makes the rename itself last through a crash. A failure here is ignored,
    // because the new file is already in place.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

}  // namespace vornalith::config

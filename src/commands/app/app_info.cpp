/*
 * Builds the addresses behind the project links and turns the text of /proc/meminfo into byte
 * figures. A release link passes three steps: the version is checked, given a leading "v" if it
 * has none, and appended to the releases address through GLib's URI functions. The memory figures
 * come from two look-ups in the same text. Nothing here opens a link or reads a file; callers hand
 * in text and get a value or an error sentence.
 */
#include "commands/app/app_info.h"

#include <glib.h>

#include <charconv>

namespace vornalith::commands {

namespace {

// Slashes, spaces, "%", "?" and "#" are refused, so a version stays within one path segment.
// Refusing the empty string also lets the caller use `front()`.
bool valid_version(std::string_view version) {
    if (version.empty() || version.size() > 128) return false;
    for (char c : version) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The releases address with the path segments "tag" and `tag` appended.
Result<std::string> release_tag_address(const std::string& releases, const std::string& tag) {
    // The encoded flag, given here and again when building, keeps percent escapes as they are
    // written instead of decoding or escaping them twice.
    GUri* uri = g_uri_parse(releases.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri) return Failure{"The configured releases URL is invalid."};
    std::string path = g_uri_get_path(uri);
    if (path.empty() || path.front() != '/') {
        // An address such as "mailto:x" has no hierarchical path to extend.
        if (!g_uri_get_host(uri)) {
            g_uri_unref(uri);
            return Failure{"The configured releases URL cannot be extended."};
        }
        path = "/" + path;
    }
    if (path.back() != '/') path += '/';
    // "+" is listed as allowed, so "v1.0+b2" keeps its plus sign instead of getting "%2B". The
    // result is a new string that must be freed.
    char* escaped = g_uri_escape_string(tag.c_str(), "+", FALSE);
    path += "tag/";
    path += escaped;
    g_free(escaped);
    GUri* extended = g_uri_build(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), g_uri_get_userinfo(uri), g_uri_get_host(uri),
                                 g_uri_get_port(uri), path.c_str(), g_uri_get_query(uri), g_uri_get_fragment(uri));
    char* text = g_uri_to_string(extended);
    std::string link = text;
    g_free(text);
    g_uri_unref(extended);
    g_uri_unref(uri);
    return link;
}

}  // namespace

Result<std::string> about_link_address(std::string_view target, const std::optional<std::string>& version,
                                       std::string_view repository_url) {
    const std::string repository(repository_url);
    if (target == "repository") return repository;
    if (target == "license") return repository + "/blob/main/LICENSE";
    const std::string releases = repository + "/releases";
    if (target == "releases") return releases;
    // Every target other than the three above ends up here and is treated as a release link.
    if (!version) return Failure{"A release version is required."};
    if (!valid_version(*version)) return Failure{"Release version is invalid."};
    // "1.2.0" becomes "v1.2.0", while "v1.2.0" stays as it is.
    const std::string tag = version->front() == 'v' ? *version : "v" + *version;
    return release_tag_address(releases, tag);
}

std::optional<std::uint64_t> read_meminfo_field(std::string_view text, std::string_view name) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The rest is cut off before the line is examined, so each `continue` moves on to the next
        // line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.substr(0, name.size()) != name) continue;
        // Pieces split at runs of white space; the second must be the number.
        auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; };
        // For "MemTotal:       16384 kB", `i` stops at 9 behind the colon, then at 16 on the first
        // digit, and `j` at 21; the piece is "16384" and the answer 16777216. The unit is not
        // looked at.
        std::size_t i = 0;
        while (i < line.size() && !is_space(line[i])) ++i;
        while (i < line.size() && is_space(line[i])) ++i;
        std::size_t j = i;
        while (j < line.size() && !is_space(line[j])) ++j;
        std::string_view piece = line.substr(i, j - i);
        // `std::from_chars` takes no leading plus sign, so it is removed by hand.
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        if (piece.empty()) return std::nullopt;
        std::uint64_t kib = 0;
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), kib);
        // Parsing stops at the first non-digit without an error, so the end must be compared too;
        // otherwise "12x" would pass as 12.
        if (ec != std::errc() || ptr != piece.data() + piece.size()) return std::nullopt;
        // The kernel writes kibibytes; a figure too large for bytes is no usable figure.
        if (kib > UINT64_MAX / 1024) return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

Result<MemoryFigures> memory_figures(std::string_view meminfo) {
    const auto total = read_meminfo_field(meminfo, "MemTotal:");
    if (!total) return Failure{"MemTotal not found in /proc/meminfo"};
    const auto available = read_meminfo_field(meminfo, "MemAvailable:");
    if (!available) return Failure{"MemAvailable not found in /proc/meminfo"};
    // The figures are unsigned: without the test, an available figure above the total would wrap
    // to a huge used figure instead of 0.
    return MemoryFigures{*available, *available > *total ? 0 : *total - *available};
}

}  // namespace vornalith::commands

#include "external_open/cli_paths.h"

#include <glib.h>

#include <cctype>
#include <memory>

#include "text/unicode.h"

namespace vornalith {

namespace {

std::filesystem::path join_relative(std::string_view arg, const std::filesystem::path& cwd) {
    if (!arg.empty() && arg.front() == '/') return std::filesystem::path(std::string(arg));
    return cwd / std::filesystem::path(std::string(arg));
}

bool starts_with_file_scheme(std::string_view arg) {
    if (arg.size() < 5) return false;
    static constexpr std::string_view kScheme = "file:";
    // The length check above keeps arg[i] in range; letter case is ignored, so "FILE:" matches
    // too.
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(arg[i])) != kScheme[i]) return false;
    }
    return true;
}

std::optional<std::filesystem::path> local_path_of_file_url(std::string_view arg) {
    const std::string text(arg);
    // The path stays percent-encoded here so that it is decoded exactly once below: "/a%2520b"
    // becomes "/a%20b", not "/a b".
    std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED_PATH, nullptr),
                                                       &g_uri_unref);
    if (!uri) return std::nullopt;
    const char* host = g_uri_get_host(uri.get());
    if (host && *host && g_ascii_strcasecmp(host, "localhost") != 0) return std::nullopt;
    std::unique_ptr<char, decltype(&g_free)> path(g_uri_unescape_string(g_uri_get_path(uri.get()), nullptr), &g_free);
    // Unescaping gives null for an escaped NUL byte, which no path can contain.
    if (!path || !*path) return std::nullopt;
    return std::filesystem::path(path.get());
}

}  // namespace

std::optional<std::filesystem::path> path_from_cli_arg(std::string_view arg, const std::filesystem::path& cwd) {
    if (arg.empty() || arg.front() == '-') return std::nullopt;
    if (starts_with_file_scheme(arg)) return local_path_of_file_url(arg);
    if (arg.find("://") != std::string_view::npos) return std::nullopt;
    return join_relative(arg, cwd);
}

std::vector<std::filesystem::path> cli_args_to_paths(const std::vector<std::string>& args_after_program,
                                                     const std::filesystem::path& cwd) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& arg : args_after_program) {
        // This comes before the option test, so an undecodable name that begins with "-" is still
        // kept as a path.
        if (!text::is_valid_utf8(arg)) {
            paths.push_back(join_relative(arg, cwd));
        } else if (auto path = path_from_cli_arg(arg, cwd)) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

}  // namespace vornalith

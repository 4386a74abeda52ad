#include "documents/io/file_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vornalith {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Stem and extension split at the last "."; the extension keeps its dot.
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

bool exists_following_links(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

Status validate_file_name(std::string_view name) {
    name = trim(name);
    if (name.empty()) return "File name cannot be empty.";
    if (name.find_first_of("/\\") != std::string_view::npos) return "File name cannot contain path separators.";
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return "File name contains invalid characters.";
    }
    return std::nullopt;
}

std::string duplicate_file_name(std::string_view name) {
    auto [stem, extension] = split_extension(name);
    std::string_view base = stem;
    constexpr std::string_view kNumbered = "-copy-";
    constexpr std::string_view kPlain = "-copy";
    const auto numbered = stem.rfind(kNumbered);
    const std::string_view number =
        numbered == std::string_view::npos ? std::string_view() : stem.substr(numbered + kNumbered.size());
    if (!number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        base = stem.substr(0, numbered);
    } else if (stem.ends_with(kPlain)) {
        base = stem.substr(0, stem.size() - kPlain.size());
    }
    return std::string(base) + std::string(kPlain) + std::string(extension);
}

std::filesystem::path unique_duplicate_path(const std::filesystem::path& folder, std::string_view name) {
    std::filesystem::path candidate = folder / std::string(name);
    if (!exists_following_links(candidate)) return candidate;
    const auto [stem, extension] = split_extension(name);
    for (std::uint32_t n = 1; n < std::numeric_limits<std::uint32_t>::max(); ++n) {
        candidate = folder / (std::string(stem) + "-" + std::to_string(n) + std::string(extension));
        if (!exists_following_links(candidate)) break;
    }
    return candidate;
}

}  // namespace vornalith

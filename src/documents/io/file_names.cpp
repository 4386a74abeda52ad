/*
 * Turns a proposed or typed name into a name or path for a document. Names are either judged as
 * they stand or cleaned code point by code point, and copies get a derived name. The two path
 * finders then probe the folder with numbered variants of the name until one is free. Nothing is
 * kept between calls and the probes reserve nothing, so a path that was free may be taken by the
 * time it is used.
 */
#include "documents/io/file_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include <unicode/uchar.h>

#include "base/path_rules.h"
#include "text/unicode.h"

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
    // "archive.tar.gz" gives "archive.tar" and ".gz", and ".env" gives an empty stem. Both views
    // point into the caller's text.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

bool exists_following_links(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

constexpr int kMaxCandidates = 10'000;

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Embeddings, overrides and isolates: they can show "\u202Etxt.exe" as "exe.txt".
bool is_bidi_control(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

bool is_white(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }

bool is_unsafe_in_stem(char32_t cp) {
    switch (cp) {
        case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            return true;
        default:
            return is_control(cp) || is_white(cp);
    }
}

struct CodePoint {
    char32_t value;
    std::string_view bytes;  // the original bytes, so invalid UTF-8 passes through unchanged
};

std::vector<CodePoint> split_code_points(std::string_view s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        // The call moves i past the character it decodes, so start to i spans exactly the original
        // bytes.
        const char32_t cp = text::next_code_point(s, i);
        out.push_back({cp, s.substr(start, i - start)});
    }
    return out;
}

std::string_view trim_white(std::string_view s) {
    const auto points = split_code_points(s);
    std::size_t begin = 0, end = points.size();
    while (begin < end && is_white(points[begin].value)) ++begin;
    while (end > begin && is_white(points[end - 1].value)) --end;
    if (begin == end) return {};
    // The pieces are views into s, so the first kept byte and the end of the last kept character
    // bound one continuous view, and nothing is copied.
    const char* first = points[begin].bytes.data();
    const char* last = points[end - 1].bytes.data() + points[end - 1].bytes.size();
    return {first, static_cast<std::size_t>(last - first)};
}

}  // namespace

Status validate_file_name(std::string_view name) {
    name = trim(name);
    if (name.empty()) return "File name cannot be empty.";
    if (name.find_first_of("/\\") != std::string_view::npos) return "File name cannot contain path separators.";
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 characters would be negative
    // there, fall below 0x20 and be refused.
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
    // The last "-copy-" counts, and only when nothing but digits follow it. "notes-copy-7" has the
    // number "7" and the base "notes", while "notes-copy-x" keeps its whole stem and becomes
    // "notes-copy-x-copy".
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

Result<std::string> sanitize_file_name(std::string_view name) {
    // The whole name is checked before trimming, so a tab or line feed at either end is refused,
    // not trimmed away.
    for (const CodePoint& point : split_code_points(name)) {
        if (point.value == '/' || point.value == '\\') {
            return Failure{"A file name cannot contain \"/\" or \"\\\"."};
        }
        if (is_control(point.value)) return Failure{"A file name cannot contain control characters."};
        if (is_bidi_control(point.value)) {
            return Failure{"A file name cannot contain characters that change the direction of text."};
        }
    }
    const std::string_view trimmed = trim_white(name);
    if (trimmed == "." || trimmed == "..") return Failure{"A file name cannot be \".\" or \"..\"."};

    const std::size_t dot = trimmed.rfind('.');
    // A dot in first place starts no extension: ".env" is all stem and comes through unchanged.
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = has_extension ? trimmed.substr(0, dot) : trimmed;
    const std::string_view extension = has_extension ? trimmed.substr(dot) : std::string_view{};

    std::string cleaned;
    bool pending_dash = false;
    for (const CodePoint& point : split_code_points(stem)) {
        if (is_unsafe_in_stem(point.value)) {
            // The dash is only remembered here and written before the next kept character. In "a:
            // b" the colon and the space together give "a-b"; a run at the start finds cleaned
            // empty and a run at the end is never followed up, so neither leaves a dash.
            pending_dash = !cleaned.empty();
            continue;
        }
        if (pending_dash) cleaned += '-';
        pending_dash = false;
        cleaned += point.bytes;
    }
    // A stem such as "*?" cleans to nothing, and returning here keeps the extension from becoming
    // the whole name.
    if (cleaned.empty()) return std::string();
    cleaned += extension;
    return cleaned;
}

Result<std::filesystem::path> unique_file_path(const std::filesystem::path& folder, std::string_view name,
                                               const std::optional<std::filesystem::path>& current) {
    // Set by usable as a side result, so that a name the file system cannot hold ends the search
    // and is not mistaken for a taken one.
    bool too_long = false;
    auto usable = [&](const std::filesystem::path& candidate) {
        // The document's own present path counts as free, so a rename that changes nothing gets no
        // number.
        if (current && paths_equal(candidate, *current)) return true;
        struct stat info;
        // lstat looks at a link itself, so even a link whose target is gone occupies its name.
        if (::lstat(candidate.c_str(), &info) == 0) return false;
        too_long = errno == ENAMETOOLONG;
        return errno == ENOENT;
    };
    if (name.size() > kMaxFileNameBytes) return Failure{kFileNameTooLong};
    const std::filesystem::path first = folder / std::string(name);
    if (usable(first)) return first;
    if (too_long) return Failure{kFileNameTooLong};

    const std::size_t dot = name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
    // With the plain name tried first, numbers 2 to 10,000 make 10,000 attempts in all.
    for (int n = 2; n <= kMaxCandidates; ++n) {
        std::string numbered(stem);
        numbered += '-';
        numbered += std::to_string(n);
        numbered += extension;
        // The number can push a fitting name over the limit: 254 bytes plus "-2" make 256. Later
        // numbers are never shorter, so the search stops.
        if (numbered.size() > kMaxFileNameBytes) return Failure{kFileNameTooLong};
        std::filesystem::path candidate = folder / numbered;
        if (usable(candidate)) return candidate;
        if (too_long) return Failure{kFileNameTooLong};
    }
    return Failure{"Could not find a free file name for " + std::string(name) + " after 10,000 attempts."};
}

}  // namespace vornalith

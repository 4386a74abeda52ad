/*
 * Cleans a proposed file name and finds a path for it that is not taken. sanitize_file_name
 * refuses separators and control characters, trims the rest and puts dashes for unsuitable
 * characters before the last dot; unique_file_path adds a number until the path is usable. Names
 * are walked by code point, with the original bytes carried along.
 */
#include "autosave/file_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include <unicode/uchar.h>

#include "storage/path_rules.h"
#include "text/unicode.h"

namespace vornalith {

namespace {

constexpr int kMaxCandidates = 10'000;

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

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

// Each bytes view points into s, not into the vector, so s must outlive the result. This lets
// trim_white return one span of s after its own vector is gone.
std::vector<CodePoint> split_code_points(std::string_view s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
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
    const char* first = points[begin].bytes.data();
    const char* last = points[end - 1].bytes.data() + points[end - 1].bytes.size();
    return {first, static_cast<std::size_t>(last - first)};
}

// Status of whatever is at `path`, links not followed: free only when nothing is there.
bool is_free(const std::filesystem::path& path) {
    struct stat info;
    // A dangling symbolic link counts as taken, and so does a path that cannot be examined, for
    // instance for lack of permission: only ENOENT shows that nothing is there.
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

Result<std::string> sanitize_file_name(std::string_view name) {
    for (const CodePoint& point : split_code_points(name)) {
        if (point.value == '/' || point.value == '\\') {
            return Failure{"A file name cannot contain \"/\" or \"\\\"."};
        }
        // Checked on the untrimmed name, so a line break at the end is refused, not trimmed away.
        if (is_control(point.value)) return Failure{"A file name cannot contain control characters."};
    }
    const std::string_view trimmed = trim_white(name);
    if (trimmed == "." || trimmed == "..") return Failure{"A file name cannot be \".\" or \"..\"."};

    const std::size_t dot = trimmed.rfind('.');
    // A leading dot starts no extension: .env is all stem, while a.tar.gz splits into a.tar and
    // .gz.
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = has_extension ? trimmed.substr(0, dot) : trimmed;
    const std::string_view extension = has_extension ? trimmed.substr(dot) : std::string_view{};

    std::string cleaned;
    bool pending_dash = false;
    for (const CodePoint& point : split_code_points(stem)) {
        if (is_unsafe_in_stem(point.value)) {
            // A run of unsuitable characters becomes one dash, and none is left at either end of
            // the stem: "a: b?.md" gives "a-b.md".
            pending_dash = !cleaned.empty();
            continue;
        }
        if (pending_dash) cleaned += '-';
        pending_dash = false;
        cleaned += point.bytes;
    }
    if (cleaned.empty()) return std::string();
    cleaned += extension;
    return cleaned;
}

Result<std::filesystem::path> unique_file_path(const std::filesystem::path& folder, std::string_view name,
                                               const std::optional<std::filesystem::path>& current) {
    auto usable = [&](const std::filesystem::path& candidate) {
        // A candidate equal to current is accepted although something exists there, so a file can
        // keep its own name.
        return (current && paths_equal(candidate, *current)) || is_free(candidate);
    };
    const std::filesystem::path first = folder / std::string(name);
    if (usable(first)) return first;

    const std::size_t dot = name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
    // Numbers start at 2 because the plain name was the first attempt: a.md, then a-2.md up to
    // a-10000.md, make 10,000 in all.
    for (int n = 2; n <= kMaxCandidates; ++n) {
        std::string numbered(stem);
        numbered += '-';
        numbered += std::to_string(n);
        numbered += extension;
        std::filesystem::path candidate = folder / numbered;
        if (usable(candidate)) return candidate;
    }
    return Failure{"Could not find a free file name for " + std::string(name) + " after 10,000 attempts."};
}

}  // namespace vornalith

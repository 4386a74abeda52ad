/*
 * Normalizes, compares and hashes paths as text, and checks a document's path against the file
 * system. Path keys and the containment test build on the normalized form, in which ".." is
 * resolved without following symbolic links. Equality and hashing share a looser split that keeps
 * ".." as it stands. Only `validate_document_path()` looks at the disk.
 */
#include "base/path_rules.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "text/unicode.h"

namespace vornalith {

namespace {

// The components of a path for comparison: whether it is rooted, then every part except empty ones
// and interior "." (a leading "." of a relative path is kept); ".." stays a component.
struct Components {
    bool rooted = false;
    std::vector<std::string_view> parts;
};

// "./a//b/" gives ".", "a", "b", while "/./a" gives just "a" with `rooted` set. The parts are
// views into `text`, which must outlive the result.
Components components_of(std::string_view text) {
    Components result;
    result.rooted = !text.empty() && text.front() == '/';
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        if (!part.empty() && (part != "." || (first && !result.rooted))) result.parts.push_back(part);
        if (!part.empty()) first = false;
        start = end + 1;
    }
    return result;
}

bool contains_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

Result<std::filesystem::path> normalize_absolute_path(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.empty() || text.front() != '/') return Failure{"Tracked file path must be absolute."};
    // A NUL would cut the path short at every system call: refuse it rather than name another file.
    if (contains_nul(text)) return Failure{"Tracked file path contains an invalid character."};
    std::vector<std::string_view> kept;
    std::string_view rest(text);
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            // Drops the part before it, so "/a/b/../c" becomes "/a/c"; at the root there is
            // nothing to drop, and "/../a" becomes "/a".
            if (!kept.empty()) kept.pop_back();
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
        start = end + 1;
    }
    // Starts with the root slash, so a path with no parts left is "/", and separators are needed
    // only from the second part on.
    std::string normalized = "/";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) normalized += '/';
        normalized += kept[i];
    }
    return std::filesystem::path(std::move(normalized));
}

Result<std::string> make_path_key(const std::filesystem::path& path) {
    auto normalized = normalize_absolute_path(path);
    if (!normalized) return normalized.failure();
    return normalized->native();
}

Result<bool> is_inside_root(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto path_key = make_path_key(path);
    if (!path_key) return path_key.failure();
    auto root_key = make_path_key(root);
    if (!root_key) return root_key.failure();
    const Components inner = components_of(*path_key);
    const Components outer = components_of(*root_key);
    if (outer.parts.size() > inner.parts.size()) return false;
    // Compares whole components, not characters: "/notes-old/a" is not inside "/notes", although
    // its text begins the same way. The root counts as inside itself.
    for (std::size_t i = 0; i < outer.parts.size(); ++i) {
        if (outer.parts[i] != inner.parts[i]) return false;
    }
    return true;
}

Result<std::filesystem::path> validate_document_path(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.empty() || text.front() != '/') return Failure{"Document path must be absolute."};
    if (contains_nul(text)) return Failure{"Document path contains an invalid character."};
    struct stat info {};
    // lstat reports on a symbolic link itself, so a link as the last component is refused below;
    // links among the parent folders are resolved by realpath.
    if (::lstat(text.c_str(), &info) != 0) return Failure{"Cannot inspect document: " + errno_text(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"Document must be a regular, non-symlink file."};
    char* resolved = ::realpath(text.c_str(), nullptr);
    if (!resolved) return Failure{"Cannot resolve document: " + errno_text(errno)};
    std::filesystem::path canonical(resolved);
    // realpath allocated this buffer, and the path above holds its own copy.
    std::free(resolved);
    return canonical;
}

std::string lossy_path_text(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    if (text::is_valid_utf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size() + 8);
    // The loop has no step of its own: `next_code_point()` moves `i` forward.
    for (std::size_t i = 0; i < bytes.size();) text::append_utf8(out, text::next_code_point(bytes, i));
    return out;
}

// Trailing slashes do not matter: "/a/b.txt/" gives "b.txt". The root and a path ending in ".."
// have no name and give the empty text.
std::string lossy_file_name(const std::filesystem::path& path) {
    const Components parts = components_of(path.native());
    if (parts.parts.empty() || parts.parts.back() == "..") return "";
    return lossy_path_text(std::filesystem::path(std::string(parts.parts.back())));
}

// Identical texts need no splitting. Otherwise "/a//b" equals "/a/./b", but "/a/../b" differs from
// "/b" because ".." is not resolved.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.native() == b.native()) return true;
    const Components left = components_of(a.native());
    const Components right = components_of(b.native());
    return left.rooted == right.rooted && left.parts == right.parts;
}

// Hashes the same components that `paths_equal()` compares, so equal paths get equal hashes; a
// change to one must be matched in the other.
std::size_t PathHash::operator()(const std::filesystem::path& path) const {
    const Components parts = components_of(path.native());
    std::size_t seed = parts.rooted ? 0x9e3779b97f4a7c15ULL : 0;
    for (std::string_view part : parts.parts) {
        seed ^= std::hash<std::string_view>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

}  // namespace vornalith

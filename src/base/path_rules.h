// The path rules the store and the document registry rest on: lexical normalisation, the path key
// under which files are tracked and compared, the inside-a-folder test, the check of an existing
// document path, and path comparison by components. Paths are byte strings; they become UTF-8 text
// (invalid sequences replaced by U+FFFD) only where they are shown or stored as display text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornalith {

// Absolute path with ".", "..", repeated and trailing slashes resolved lexically (no file-system
// access, symbolic links kept). "Tracked file path must be absolute." otherwise.
Result<std::filesystem::path> normalize_absolute_path(const std::filesystem::path& path);

// The exact bytes of the normalised path: two spellings of one path share a key, two different
// byte strings never do.
Result<std::string> make_path_key(const std::filesystem::path& path);

// True when `path` is `root` or lies below it, decided on whole components of the normalised
// paths ("/n/Notes2/x" is not inside "/n/Notes").
Result<bool> is_inside_root(const std::filesystem::path& path, const std::filesystem::path& root);

// An existing regular file that is not a symbolic link, answered as its canonical path.
Result<std::filesystem::path> validate_document_path(const std::filesystem::path& path);

// The path as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string lossy_path_text(const std::filesystem::path& path);
// The last component as lossy text; "" when the path has none.
std::string lossy_file_name(const std::filesystem::path& path);

// Path equality as the registry and the save locks use it: equal bytes, or equal component
// sequences (repeated separators, a trailing separator and interior "." components do not count;
// ".." is kept). `PathHash` agrees with it.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);
struct PathHash {
    std::size_t operator()(const std::filesystem::path& path) const;
};
struct PathEqual {
    bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const { return paths_equal(a, b); }
};

}  // namespace vornalith

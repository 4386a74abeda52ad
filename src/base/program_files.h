// The program's private files (its web extension, helper programs) sit at the same place relative to
// a root folder in the build tree and in an installed prefix: `<root>/lib/vornalith/...` beside
// `<root>/bin/vornalith` once installed, `build/lib/vornalith/...` above `build/src/platform/vornalith`
// in the build tree. The root is the nearest folder above the program that holds the file.
#pragma once

#include <filesystem>
#include <optional>

namespace vornalith {

// The first `<folder>/relative` that exists, walking from `start` up to the file-system root.
std::optional<std::filesystem::path> find_above(const std::filesystem::path& start, const std::filesystem::path& relative);

// The folder of the running program (/proc/self/exe resolved), or empty when it cannot be read.
std::filesystem::path program_dir();

}  // namespace vornalith

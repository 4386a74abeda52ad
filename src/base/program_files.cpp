/*
 * Looks for files that lie at a fixed place above a folder by probing the disk level by level, and
 * finds the folder of the running program.
 */
#include "base/program_files.h"

namespace vornalith {

std::optional<std::filesystem::path> find_above(const std::filesystem::path& start, const std::filesystem::path& relative) {
    std::error_code error;
    for (std::filesystem::path dir = start;; dir = dir.parent_path()) {
        std::filesystem::path candidate = dir / relative;
        if (std::filesystem::exists(candidate, error)) return candidate;
        // The root is its own parent, so the walk ends there, after the root itself was probed.
        if (dir == dir.parent_path() || dir.empty()) return std::nullopt;
    }
}

std::filesystem::path program_dir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

}  // namespace vornalith

// Turning launch arguments into file paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith {

// A UTF-8 argument: nothing for an empty argument, an option ("-x"), a URL other than a local
// file: URL; else the path, joined to `cwd` when relative.
std::optional<std::filesystem::path> path_from_cli_arg(std::string_view arg, const std::filesystem::path& cwd);

// Raw launch arguments after the program path. An argument that is not valid UTF-8 is always a path.
std::vector<std::filesystem::path> cli_args_to_paths(const std::vector<std::string>& args_after_program,
                                                     const std::filesystem::path& cwd);

}  // namespace vornalith

// The candidate paths of a search: the files of the notes folder, found by a walk that honours
// ignore files, followed by the tracked local files.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "search/records.h"
#include "text/result.h"

namespace vornalith::search {

struct CandidateSources {
    std::vector<std::string> local_paths;
    std::optional<std::string> notes_root;  // absent: nothing is walked
};

// A notes folder is a user's folder, but a link to "/" or a vendored tree must not run away.
struct WalkLimits {
    std::size_t max_files = 200'000;
    std::size_t max_depth = 64;
};

// Hidden entries are skipped; ".ignore" files of the walked folders and their parents apply, and
// inside a repository (a folder holding ".git" or ".jj", or below one) the git ignore rules too.
// Links are not followed; only regular files are listed, in the order the folders are read.
// `on_path`, when given, also receives each path as it is found.
Result<std::vector<std::string>> list_notes_files(const CandidateSources& sources, const SearchCancelToken& cancel,
                                                  const WalkLimits& limits = {},
                                                  const std::function<void(const std::string&)>& on_path = {});

}  // namespace vornalith::search

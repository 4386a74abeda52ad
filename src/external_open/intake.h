// Files that reach the program from outside (launch arguments, a second launch, drops) all end in
// `process_external_open_batch`: the files are tracked, the last one is granted to the window, and
// the page is told that a result waits for it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "documents/services.h"
#include "external_open/external_open_state.h"

namespace vornalith {

using PathBatch = std::vector<std::filesystem::path>;

struct ExternalOpenServices : DocumentServices {
    ExternalOpenState& state;
};

void process_external_open_batch(const ExternalOpenServices& services, const std::string& window,
                                 const PathBatch& paths);

}  // namespace vornalith

// The state object handed to both update commands. Updates of this build are the package manager's,
// so neither command runs an operation and `busy` stays false; the object is kept so that the
// commands take the same states as a build that does update itself.
#pragma once

#include <atomic>

namespace vornalith {

struct UpdateOperations {
    std::atomic<bool> busy{false};
};

}  // namespace vornalith

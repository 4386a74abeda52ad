// The busy flag of the update commands.
#pragma once

#include <atomic>

namespace vornalith {

struct UpdateOperations {
    std::atomic<bool> busy{false};
};

}  // namespace vornalith

// The program's process-wide time-ordered identifier generator, handed to the UUID v7 action by the
// engine at start-up so that every identifier of the process comes from one increasing sequence.
#pragma once

#include <string>

namespace vornalith::transform {

// Gives one lower-case hyphenated UUID version 7.
using UuidV7Generator = std::string (*)();

void set_uuid_v7_generator(UuidV7Generator generator);

}  // namespace vornalith::transform

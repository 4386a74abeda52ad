// The program's identifier generators, handed to the UUID actions by the engine at start-up: version
// 7 from the process-wide increasing sequence that document identifiers come from too, version 4
// from the system's random source.
#pragma once

#include <string>

namespace vornalith::transform {

// Each gives one lower-case hyphenated UUID of 36 characters.
struct UuidGenerators {
    std::string (*v4)() = nullptr;
    std::string (*v7)() = nullptr;
};

void set_uuid_generators(UuidGenerators generators);

}  // namespace vornalith::transform

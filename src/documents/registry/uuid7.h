// Time-ordered identifiers (UUID version 7): 48 bits of Unix milliseconds, a 12-bit counter that
// orders identifiers made within one millisecond, and 62 random bits from the system.
#pragma once

#include <string>

namespace vornalith {

// Lower-case hyphenated form, 36 characters. Unique within the process and strictly increasing.
std::string new_uuid_v7();

// A random identifier (UUID version 4) in the same form, from the system's random source.
std::string new_uuid_v4();

}  // namespace vornalith

// How an error message repeats a value it refuses: enough to recognise it, never megabytes.
#pragma once

#include <string>
#include <string_view>

namespace vornalith {

// The first 100 characters of `text` (whole UTF-8 sequences), then "…" when it is longer.
std::string echoed_value(std::string_view text);

}  // namespace vornalith

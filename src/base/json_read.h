// Reads the page's command arguments. Their JSON can hold whole documents (hundreds of megabytes of
// text in one string), which the general JSON reader takes seconds to scan; this one decodes the
// text in place and builds the same JSON value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vornalith {

// Arrays and objects nested deeper than this are refused: code that copies, compares or writes a
// value recurses once per level.
inline constexpr std::size_t kMaxJsonDepth = 512;

// The value of `text`, or a discarded value when it is not one well-formed JSON value (invalid
// UTF-8 and a NUL included) or nests deeper than `kMaxJsonDepth`. `text` is used as scratch space
// and left unspecified.
Json read_json_in_place(std::string& text);
// The same for text that must stay as it is.
Json read_json(std::string_view text);

}  // namespace vornalith

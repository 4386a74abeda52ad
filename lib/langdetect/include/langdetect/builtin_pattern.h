// Compilation of the patterns of the language table. These are fixed and valid, so a failure is a
// programming error: the process stops with the language, the pattern and the engine's message.
#pragma once

#include <string_view>

#include "text/regex.h"

namespace vornalith::langdetect {

// `what` names the kind of pattern in the message: "bad pattern", "bad shebang pattern" or
// "bad filename pattern".
text::Regex compile_builtin_pattern(std::string_view language, std::string_view pattern, std::string_view what);

}  // namespace vornalith::langdetect

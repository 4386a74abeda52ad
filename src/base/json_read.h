// Reads the page's command arguments. Their JSON can hold whole documents (hundreds of megabytes of
// text in one string), which the general JSON reader takes seconds to scan; this one decodes the
// text in place and builds the same JSON value.
#pragma once

#include <string>

#include "base/json.h"

namespace vornalith {

// The value of `text`, or a discarded value when it is not one well-formed JSON value (invalid
// UTF-8 included). `text` is used as scratch space and left unspecified.
Json read_json_in_place(std::string& text);

}  // namespace vornalith

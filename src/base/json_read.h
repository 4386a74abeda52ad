// Reads the page's command arguments. Their JSON can hold whole documents (hundreds of megabytes of
// text in one string), which the general JSON reader takes seconds to scan; this one decodes the
// text in place and builds the same JSON value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vornalith {

// Arrays and objects nested deeper than this are refused: code that copies, compares or writes a
// value recurses once per level.
inline constexpr std::size_t kMaxJsonDepth = 512;

// A key that one object gives twice, which makes a request ambiguous. `member` is the top-level
// member holding that object (the key itself when the top-level object repeats it; empty when the
// value is not an object).
struct DuplicateKey {
    std::string member;
    std::string key;
};

// The value of `text`, or a discarded value when it is not one well-formed JSON value (invalid
// UTF-8, a NUL and a surrogate escape that is not half of a pair included), nests deeper than
// `kMaxJsonDepth` or gives a key twice in one object; that key is named in `duplicate`, when given.
// `text` is used as scratch space and left unspecified.
Json read_json_in_place(std::string& text, std::optional<DuplicateKey>* duplicate = nullptr);
// The same for text that must stay as it is.
Json read_json(std::string_view text);

}  // namespace vornalith

// Decoded bytes must be UTF-8 before they replace text in the editor; this names the first fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornalith::transform::actions {

// nullopt for valid UTF-8, else "invalid utf-8 sequence of {n} bytes from index {i}" (n is the length
// of the maximal ill-formed part) or "incomplete utf-8 byte sequence from index {i}" when the bytes end
// inside a character.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace vornalith::transform::actions

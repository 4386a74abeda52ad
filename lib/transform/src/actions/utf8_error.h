// Decoded bytes must be UTF-8 before they replace text in the editor; these name the first fault or
// mend every fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornalith::transform::actions {

// nullopt for valid UTF-8, else "invalid utf-8 sequence of {n} bytes from index {i}" (n is the length
// of the maximal ill-formed part) or "incomplete utf-8 byte sequence from index {i}" when the bytes end
// inside a character.
std::optional<std::string> utf8_error(std::string_view bytes);

// The bytes with every maximal ill-formed part (and an incomplete end) replaced by one U+FFFD.
std::string with_replacement_characters(std::string bytes);

}  // namespace vornalith::transform::actions

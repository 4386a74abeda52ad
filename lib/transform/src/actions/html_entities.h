// The HTML Standard's named character references (generated at build time) and the HTML entity
// decoding and encoding of the encoding actions.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornalith::transform::actions {

struct NamedCharacterReference {
    std::string_view name;        // "amp;"; the legacy forms lack the ";" ("amp")
    std::string_view characters;  // one or two characters, UTF-8
};

// Every named reference of the standard, sorted by name (byte order).
std::span<const NamedCharacterReference> named_character_references();

// The reference whose name is `name` exactly (give the ";" where the name has one), or nullptr.
const NamedCharacterReference* find_named_character_reference(std::string_view name);

// Replaces every recognised reference, left to right in one pass: "&" name ";" for the names that
// end in ";", and "&#" / "&#x" with an optional "+" and digits, then ";", naming a Unicode scalar
// value. Everything else stays as it is. nullopt when the text holds no recognised reference.
std::optional<std::string> decode_character_references(std::string_view text);

}  // namespace vornalith::transform::actions

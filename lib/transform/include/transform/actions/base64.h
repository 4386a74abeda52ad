// Base64 of RFC 4648 in the variants of the encoding actions: the standard alphabet with canonical
// padding, and the URL-safe alphabet with or without it. No variant wraps lines or skips whitespace.
#pragma once

#include <string>
#include <string_view>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

enum class Base64Alphabet { standard, url_safe };
enum class Base64Padding { required, refused };

std::string base64_encode(std::string_view bytes, Base64Alphabet alphabet, Base64Padding padding);

// The bytes, or why the text is not Base64: "Invalid symbol {byte}, offset {i}.", "Invalid input
// length: {symbols}", "Invalid last symbol {byte}, offset {i}." (unused bits not zero) or "Invalid
// padding".
Result<std::string> base64_decode(std::string_view text, Base64Alphabet alphabet, Base64Padding padding);

}  // namespace vornalith::transform::actions

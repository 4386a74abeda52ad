// Strict JSON reading and pretty writing for the actions that turn JSON into other text and back
// (query strings, decoded tokens): members keep the order in which they were written.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

// Deeper nesting is refused before parsing, so hostile input cannot exhaust the stack of the writer.
inline constexpr int kMaxJsonDepth = 512;

// How numbers are kept: as the library's numbers, or as strings holding the literal as written
// (for output that repeats a number, which a double would reword: 0.00001 as 1e-05).
enum class JsonNumbers { values, literals };

// The one JSON value of `text`, or the parser's description of why it is not JSON.
Result<nlohmann::ordered_json> read_json_document(std::string_view text, JsonNumbers numbers = JsonNumbers::values);

// Two-space indentation, one member or element per line, ": " after names, "{}" and "[]" when empty,
// no final line break; only quotes, backslashes and control characters are escaped.
std::string write_pretty_json(const nlohmann::ordered_json& value);

// `text` as a JSON string literal, escaped as write_pretty_json escapes it.
std::string json_string_literal(std::string_view text);

}  // namespace vornalith::transform::actions

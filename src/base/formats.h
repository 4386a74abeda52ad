// The line ending and character encoding of a document, with their texts as used in commands,
// settings and answers ("lf", "utf-8-bom", ...) and their stored numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace vornalith {

enum class LineEnding : std::uint8_t { Lf = 0, Crlf = 1 };

enum class DocumentEncoding : std::uint8_t { Utf8 = 0, Utf8Bom = 1, Utf16Le = 2, Utf16Be = 3, Windows1252 = 4 };

// Exact, case-sensitive: "lf" or "crlf"; else "Unsupported line ending: <text>".
Result<LineEnding> parse_line_ending(std::string_view text);
// Exact, case-sensitive; else "Unsupported character encoding: <text>".
Result<DocumentEncoding> parse_document_encoding(std::string_view text);

std::string_view line_ending_name(LineEnding value);
std::string_view document_encoding_name(DocumentEncoding value);

// The settings refusal that replaces the parser's message for `default_line_ending`.
std::string_view line_ending_setting_error();

}  // namespace vornalith

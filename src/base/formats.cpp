/*
 * Converts line endings and encodings between enum values and their texts through two arrays. Each
 * enumerator's number is the index of its text, so parsing searches an array and naming indexes it
 * directly.
 */
#include "base/formats.h"

#include <array>
#include <string>

#include "base/echo.h"

namespace vornalith {

namespace {

constexpr std::array<std::string_view, 2> kLineEndingNames{"lf", "crlf"};
// The order must follow the numbers of `DocumentEncoding`: "utf-16le" stands at index 2 because
// `Utf16Le` is 2.
constexpr std::array<std::string_view, 5> kEncodingNames{"utf-8", "utf-8-bom", "utf-16le", "utf-16be", "windows-1252"};

}  // namespace

Result<LineEnding> parse_line_ending(std::string_view text) {
    for (std::size_t i = 0; i < kLineEndingNames.size(); ++i) {
        if (kLineEndingNames[i] == text) return static_cast<LineEnding>(i);
    }
    return Failure{"Unsupported line ending: " + echoed_value(text)};
}

Result<DocumentEncoding> parse_document_encoding(std::string_view text) {
    for (std::size_t i = 0; i < kEncodingNames.size(); ++i) {
        if (kEncodingNames[i] == text) return static_cast<DocumentEncoding>(i);
    }
    return Failure{"Unsupported character encoding: " + echoed_value(text)};
}

// The index is not checked, so the value must be a declared enumerator.
std::string_view line_ending_name(LineEnding value) { return kLineEndingNames[static_cast<std::size_t>(value)]; }

std::string_view document_encoding_name(DocumentEncoding value) {
    return kEncodingNames[static_cast<std::size_t>(value)];
}

std::string_view line_ending_setting_error() { return "Default line ending must be \"lf\" or \"crlf\"."; }

}  // namespace vornalith

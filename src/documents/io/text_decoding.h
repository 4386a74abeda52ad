// Turning a document's bytes into the editor's UTF-8 text: decoding with an encoding the user chose,
// detecting the encoding otherwise (asking the user rather than guessing when the evidence is weak),
// and finding the line ending.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/formats.h"
#include "base/result.h"

namespace vornalith {

enum class EncodingChoiceReason { LegacySingleByte, BomlessUtf16 };

std::string_view encoding_choice_reason_name(EncodingChoiceReason reason);

struct EncodingChoiceRequired {
    DocumentEncoding suggested_encoding;
    EncodingChoiceReason reason;
    bool operator==(const EncodingChoiceRequired&) const = default;
};

// The failure of a read: one sentence, or the request that the user choose the encoding.
struct ReadFileError {
    std::variant<std::string, EncodingChoiceRequired> value;

    static ReadFileError message(std::string text) { return {std::move(text)}; }
    const std::string* message_text() const { return std::get_if<std::string>(&value); }
    // {"kind": "error", "message"} or {"kind": "encodingChoiceRequired", "suggestedEncoding", "reason"}.
    nlohmann::ordered_json to_json() const;
};

struct DecodedText {
    std::string text;
    DocumentEncoding encoding;
};

using DecodeResult = std::variant<DecodedText, ReadFileError>;

// Decodes with the encoding the user chose; the bytes are consumed (valid UTF-8 is not copied).
// `utf8_valid` is whether all the bytes are valid UTF-8, when the caller checked it while reading
// them; otherwise it is checked here when it matters.
Result<std::string> decode_with_encoding(std::string bytes, DocumentEncoding encoding,
                                         std::optional<bool> utf8_valid = std::nullopt);

// Whether decoding with `encoding` answers the bytes unchanged (valid UTF-8 without a mark), so that
// a caller holding them elsewhere can keep them where they are.
bool decodes_unchanged(std::string_view bytes, DocumentEncoding encoding, std::optional<bool> utf8_valid);

// Detection in order: UTF-32 refused, byte-order marks, UTF-16 without a mark (choice), binary
// (refused), UTF-8, Windows-1252 with undefined bytes (refused), else Windows-1252 (choice).
std::variant<DocumentEncoding, ReadFileError> detect_encoding(std::string_view bytes,
                                                              std::optional<bool> utf8_valid = std::nullopt);
// The detected encoding's decoding.
DecodeResult detect_and_decode(std::string bytes, std::optional<bool> utf8_valid = std::nullopt);

// The majority line ending among the first 1,000 breaks (a lone CR counts as LF); ties go to the
// first break; no break at all gives `fallback`.
LineEnding detect_line_ending(std::string_view text, LineEnding fallback);

}  // namespace vornalith

/*
 * Turns the raw bytes of a document into UTF-8 text, or into an error or a request that the user
 * pick an encoding. Detection looks at byte-order marks first and at content after that, and its
 * answer selects the decoder; a caller that already knows the encoding goes to the decoder
 * directly. A UTF-8 verdict reached while the bytes were read can be passed through both steps, so
 * that a large text is not validated twice. Line endings are counted separately, on text that is
 * already decoded. No state is kept between calls.
 */
#include "documents/io/text_decoding.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "documents/io/codecs.h"

namespace vornalith {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Input shorter than the prefix, even empty, compares unequal, because substr clamps the length.
bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The opposite mark is refused, the matching one is dropped, and bytes with no mark are decoded as
// they stand. The last case is what lets a user confirm the choice offered for UTF-16 without a
// mark.
Result<std::string> decode_utf16_after_bom(std::string_view bytes, bool little_endian) {
    const std::string_view own = little_endian ? kUtf16LeBom : kUtf16BeBom;
    const std::string_view other = little_endian ? kUtf16BeBom : kUtf16LeBom;
    if (starts_with(bytes, other)) {
        return Failure{little_endian ? "The file has a UTF-16 BE BOM, not UTF-16 LE."
                                     : "The file has a UTF-16 LE BOM, not UTF-16 BE."};
    }
    if (starts_with(bytes, own)) bytes.remove_prefix(2);
    return decode_utf16_text(bytes, little_endian);
}

DecodeResult from_result(Result<std::string> result, DocumentEncoding encoding) {
    if (!result) return ReadFileError::message(result.error());
    return DecodedText{std::move(result).value(), encoding};
}

}  // namespace

std::string_view encoding_choice_reason_name(EncodingChoiceReason reason) {
    return reason == EncodingChoiceReason::LegacySingleByte ? "legacySingleByte" : "bomlessUtf16";
}

nlohmann::ordered_json ReadFileError::to_json() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (const auto* text = message_text()) {
        out["kind"] = "error";
        out["message"] = *text;
    } else {
        const auto& choice = std::get<EncodingChoiceRequired>(value);
        out["kind"] = "encodingChoiceRequired";
        out["suggestedEncoding"] = document_encoding_name(choice.suggested_encoding);
        out["reason"] = encoding_choice_reason_name(choice.reason);
    }
    return out;
}

Result<std::string> decode_with_encoding(std::string bytes, DocumentEncoding encoding, std::optional<bool> utf8_valid) {
    if (is_utf32_bom(bytes)) return Failure{"UTF-32 files are not supported."};
    // The byte-order mark is a whole character, so it does not change whether the rest is valid.
    auto valid = [&] { return utf8_valid ? *utf8_valid : is_valid_utf8_document(bytes); };
    switch (encoding) {
    case DocumentEncoding::Utf8:
        // Tested before validity, so a marked file with broken bytes is told about its mark first.
        if (starts_with(bytes, kUtf8Bom)) return Failure{"This file has a UTF-8 BOM. Reopen it as UTF-8 with BOM."};
        if (!valid()) return Failure{"The file is not valid UTF-8."};
        return bytes;
    case DocumentEncoding::Utf8Bom:
        if (!valid()) return Failure{"The file is not valid UTF-8."};
        // The mark is optional under this encoding. It is erased only after the check, since a
        // verdict passed in covers all the bytes.
        if (starts_with(bytes, kUtf8Bom)) bytes.erase(0, kUtf8Bom.size());
        return bytes;
    case DocumentEncoding::Utf16Le:
        return decode_utf16_after_bom(bytes, true);
    case DocumentEncoding::Utf16Be:
        return decode_utf16_after_bom(bytes, false);
    case DocumentEncoding::Windows1252:
        break;
    }
    return decode_windows1252(bytes);
}

bool decodes_unchanged(std::string_view bytes, DocumentEncoding encoding, std::optional<bool> utf8_valid) {
    // Unknown validity counts as no, which sends the caller to decode_with_encoding, where the
    // check is made. The other conditions exclude input which that function would refuse as plain
    // UTF-8.
    return encoding == DocumentEncoding::Utf8 && utf8_valid.value_or(false) && !is_utf32_bom(bytes) &&
           !starts_with(bytes, kUtf8Bom);
}

std::variant<DocumentEncoding, ReadFileError> detect_encoding(std::string_view bytes, std::optional<bool> utf8_valid) {
    // Must precede the UTF-16 tests: the UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark
    // FF FE.
    if (is_utf32_bom(bytes)) return ReadFileError::message("UTF-32 files are not supported.");
    if (starts_with(bytes, kUtf8Bom)) return DocumentEncoding::Utf8Bom;
    if (starts_with(bytes, kUtf16LeBom)) return DocumentEncoding::Utf16Le;
    if (starts_with(bytes, kUtf16BeBom)) return DocumentEncoding::Utf16Be;
    // Must precede the UTF-8 test: "A" in UTF-16 LE is 41 00, and a zero byte is valid UTF-8.
    if (looks_like_bomless_utf16(bytes, true)) {
        return ReadFileError{EncodingChoiceRequired{DocumentEncoding::Utf16Le, EncodingChoiceReason::BomlessUtf16}};
    }
    if (looks_like_bomless_utf16(bytes, false)) {
        return ReadFileError{EncodingChoiceRequired{DocumentEncoding::Utf16Be, EncodingChoiceReason::BomlessUtf16}};
    }
    if (looks_like_binary(bytes)) return ReadFileError::message("This appears to be a binary file, not a text document.");
    if (utf8_valid ? *utf8_valid : is_valid_utf8_document(bytes)) return DocumentEncoding::Utf8;
    if (has_windows1252_undefined_byte(bytes)) {
        return ReadFileError::message("The file's character encoding is unsupported or invalid.");
    }
    // For example, "caf" followed by a lone E9 is invalid UTF-8 but defined in Windows-1252, so
    // the user is asked.
    return ReadFileError{EncodingChoiceRequired{DocumentEncoding::Windows1252, EncodingChoiceReason::LegacySingleByte}};
}

DecodeResult detect_and_decode(std::string bytes, std::optional<bool> utf8_valid) {
    auto detected = detect_encoding(bytes, utf8_valid);
    if (auto* error = std::get_if<ReadFileError>(&detected)) return std::move(*error);
    const DocumentEncoding encoding = std::get<DocumentEncoding>(detected);
    // Detection already checked the UTF-8 it answers.
    if (encoding == DocumentEncoding::Utf8) utf8_valid = true;
    return from_result(decode_with_encoding(std::move(bytes), encoding, utf8_valid), encoding);
}

// For "a\r\nb\nc" the pair at 1 counts as CRLF and the LF at 4 as LF; the 1 to 1 tie goes to the
// first, CRLF.
LineEnding detect_line_ending(std::string_view text, LineEnding fallback) {
    constexpr std::size_t kBreaksCounted = 1000;
    std::size_t lf = 0;
    std::size_t crlf = 0;
    std::optional<LineEnding> first;
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* next_lf = nullptr;  // the next LF at or after p (or end), searched again once passed
    while (p < end && lf + crlf < kBreaksCounted) {
        // Keeping the found LF across iterations avoids rescanning the same stretch for every lone
        // CR before it.
        if (next_lf == nullptr || next_lf < p) {
            const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            next_lf = hit ? static_cast<const char*>(hit) : end;
        }
        // A CR can only matter before the next LF, so the search for it never runs past that.
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(next_lf - p));
        const char* at = cr ? static_cast<const char*>(cr) : next_lf;
        if (at == end) break;
        LineEnding kind = LineEnding::Lf;
        // The bound check keeps a CR that is the last byte from reading past the text.
        if (*at == '\r' && at + 1 < end && at[1] == '\n') {
            kind = LineEnding::Crlf;
            p = at + 2;
        } else {
            p = at + 1;
        }
        (kind == LineEnding::Crlf ? crlf : lf) += 1;
        if (!first) first = kind;
    }
    if (!first) return fallback;
    if (lf != crlf) return lf > crlf ? LineEnding::Lf : LineEnding::Crlf;
    return *first;
}

}  // namespace vornalith

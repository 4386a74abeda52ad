// Encoding actions: Base64 and Base64URL, HTML entities, Base64-wrapped gzip and JWT decoding.
// Decoders trim the text first and must end with UTF-8, since their result replaces editor text.
#include <algorithm>
#include <vector>

#include "actions/gzip_codec.h"
#include "actions/html_entities.h"
#include "actions/json_document.h"
#include "actions/jwt.h"
#include "actions/utf8_error.h"
#include "families.h"
#include "line_pieces.h"
#include "transform/actions/base64.h"

namespace vornalith::transform {

namespace actions {

namespace {

// URL-safe without padding first; on any failure, with padding, whose error is the one reported.
Result<std::string> base64url_decode_either(std::string_view text) {
    // A result is returned as soon as the unpadded form decodes, so "YQ" is settled here while
    // "YQ==" goes on to the second attempt.
    auto bytes = base64_decode(text, Base64Alphabet::url_safe, Base64Padding::refused);
    if (bytes.ok()) return bytes;
    return base64_decode(text, Base64Alphabet::url_safe, Base64Padding::required);
}

}  // namespace

// Decodes one segment in two steps, Base64URL and then JSON. The name serves only the error text,
// which tells a segment that is badly encoded from one that decodes but doesn't parse.
Result<nlohmann::ordered_json> decode_jwt_segment(std::string_view segment, std::string_view name) {
    auto bytes = base64url_decode_either(segment);
    if (!bytes.ok()) return Failure{"Invalid JWT " + std::string(name) + " encoding: " + bytes.error()};
    auto value = read_json_document(bytes.value());
    if (!value.ok()) return Failure{"Invalid JWT " + std::string(name) + " JSON: " + value.error()};
    return value;
}

}  // namespace actions

namespace {

using actions::Base64Alphabet;
using actions::Base64Padding;

// Counted in UTF-8 characters rather than bytes, so the stretch between two cancel checks is
// longer in bytes for non-ASCII text.
constexpr std::size_t kCharactersPerCheck = 4096;

TransformOutcome transform_encoding_base64_encode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    return finish_text_transformation(
        context, actions::base64_encode(context.text, Base64Alphabet::standard, Base64Padding::required),
        "Encoded to Base64.", "Text is already valid Base64.");
}

TransformOutcome transform_encoding_base64url_encode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // Output carries no padding, which is the form base64url_decode_either tries first.
    return finish_text_transformation(
        context, actions::base64_encode(context.text, Base64Alphabet::url_safe, Base64Padding::refused),
        "Encoded to Base64URL.", "Text already matches its Base64URL output.");
}

// Finishes a decoder: its bytes must be UTF-8 to become the new text.
TransformOutcome finish_decoded(TransformContext& context, std::string bytes, std::string_view utf8_prefix,
                                std::string_view success, std::string_view unchanged) {
    // A value here is the error text, and the prefix tells the user which decoder produced the
    // bytes. The check has to precede the move below, which gives the bytes away.
    if (auto error = actions::utf8_error(bytes)) return TransformOutcome::failure(std::string(utf8_prefix) + *error);
    return finish_text_transformation(context, std::move(bytes), success, unchanged);
}

TransformOutcome transform_encoding_base64_decode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // Trimming keeps a newline pasted around the encoded text from reaching the decoder.
    auto bytes = actions::base64_decode(trim_unicode_whitespace(context.text), Base64Alphabet::standard,
                                        Base64Padding::required);
    if (!bytes.ok()) return TransformOutcome::failure("Invalid Base64: " + bytes.error());
    return finish_decoded(context, std::move(bytes.value()), "Base64 decoded to non-UTF-8 bytes: ",
                          "Decoded from Base64.", "Text is already decoded.");
}

TransformOutcome transform_encoding_base64url_decode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    auto bytes = actions::base64url_decode_either(trim_unicode_whitespace(context.text));
    if (!bytes.ok()) return TransformOutcome::failure("Invalid Base64URL: " + bytes.error());
    return finish_decoded(context, std::move(bytes.value()), "Base64URL decoded to non-UTF-8 bytes: ",
                          "Decoded from Base64URL.", "Text is already decoded.");
}

TransformOutcome transform_encoding_html_encode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    const std::uint64_t total = text.size();
    // report_progress throttles to a hundredth; asking it only from that distance on keeps the
    // per-character cost to one comparison.
    const std::uint32_t step = std::max<std::uint32_t>(1, std::max<std::uint32_t>(1, static_cast<std::uint32_t>(total)) / 100);
    // Zero makes the first character report at once. The step above is a hundredth of the byte
    // size but at least 1: 50000 bytes give 500, and 50 bytes give 1 instead of 0.
    std::uint64_t next_report = 0;
    std::size_t characters = 0;
    std::string out;
    // Enough when nothing needs escaping. Each entity is longer than the character it replaces, so
    // other texts may make the string grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped here, so "é" (C3 A9)
        // counts once. Checks and reports therefore happen only where a character starts.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            // The increment comes after the test, so the flag is read at characters 0, 4096, 8192
            // and so on.
            if (characters++ % kCharactersPerCheck == 0) {
                if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
            }
            if (i >= next_report) {
                report_progress(context, i, total);
                // Measured from the recorded progress, not from i. With last_progress at 1000 and
                // a step of 500, the next report comes at the first character starting at byte
                // 1500 or later.
                next_report = std::uint64_t{context.last_progress} + step;
            }
        }
        // Going byte by byte can't split a character, because these five are ASCII and never occur
        // inside a multi-byte UTF-8 sequence. Existing entities are not recognised: "&lt;" becomes
        // "&amp;lt;".
        switch (c) {
            case '"': out.append("&quot;"); break;
            case '&': out.append("&amp;"); break;
            case '\'': out.append("&#39;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            default: out.push_back(c);
        }
    }
    return finish_text_transformation(context, std::move(out), "Encoded HTML entities.",
                                      "No HTML-sensitive characters needed encoding.");
}

TransformOutcome transform_encoding_html_decode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    auto decoded = actions::decode_character_references(context.text);
    // When the decoder gives no value, a copy of the input is passed on as the result.
    return finish_text_transformation(context, decoded ? std::move(*decoded) : std::string(context.text),
                                      "Decoded HTML entities.", "No HTML entities were found.");
}

// The closure keeps a reference, so the context must outlive it. Here it is passed straight to a
// gzip call made while the context is still in use.
actions::CancelCheck cancel_check(const TransformContext& context) {
    return [&context] { return context.is_cancelled(); };
}

// Holds the context by reference as well, and needs it non-const because reporting goes through
// the mutable context.
actions::GzipProgress progress_of(TransformContext& context) {
    return [&context](std::uint64_t current, std::uint64_t total) { report_progress(context, current, total); };
}

TransformOutcome transform_encoding_gzip_to_base64(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // The codec gets both callbacks, so a long compression can be cancelled and followed from
    // inside the call.
    auto member = actions::gzip_compress(context.text, cancel_check(context), progress_of(context));
    if (!member.ok()) return TransformOutcome::failure(member.error());
    return finish_text_transformation(
        context, actions::base64_encode(member.value(), Base64Alphabet::standard, Base64Padding::required),
        "Compressed text to Base64-encoded gzip.", "Text already matches the compressed output.");
}

TransformOutcome transform_encoding_gzip_from_base64(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // Emptiness is judged after trimming, so a text of nothing but whitespace takes the early exit
    // too.
    const std::string_view trimmed = trim_unicode_whitespace(context.text);
    // Nothing to decompress gives nothing, rather than a complaint about a missing gzip header.
    if (trimmed.empty()) {
        return finish_text_transformation(context, std::string(), "Decompressed Base64-encoded gzip text.",
                                          "Text is already decompressed.");
    }
    // Three stages can fail, each with its own message: the Base64 layer here, then the gzip data,
    // then the UTF-8 check in finish_decoded.
    auto member = actions::base64_decode(trimmed, Base64Alphabet::standard, Base64Padding::required);
    if (!member.ok()) return TransformOutcome::failure("Invalid Base64 gzip input: " + member.error());
    auto data = actions::gzip_decompress(member.value(), cancel_check(context), progress_of(context));
    if (!data.ok()) return TransformOutcome::failure(data.error());
    return finish_decoded(context, std::move(data.value()), "Gzip decompressed to non-UTF-8 bytes: ",
                          "Decompressed Base64-encoded gzip text.", "Text is already decompressed.");
}

TransformOutcome transform_encoding_jwt_decode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // The segments are views into the request text, so splitting copies nothing and the text must
    // stay unchanged while they are in use.
    std::vector<std::string_view> segments;
    std::string_view rest = trim_unicode_whitespace(context.text);
    for (;;) {
        const std::size_t dot = rest.find('.');
        // Without another dot, find gives npos and substr takes all that is left. "a.b." therefore
        // yields three segments, the last one empty.
        segments.push_back(rest.substr(0, dot));
        // Stopping at a fourth segment is enough to know the count is wrong, and it keeps the
        // vector small for a text full of dots.
        if (dot == std::string_view::npos || segments.size() > 3) break;
        rest.remove_prefix(dot + 1);
    }
    // The split always yields at least one segment, even for an empty text, which therefore ends
    // here.
    if (segments.size() < 2) return TransformOutcome::failure("Invalid JWT: missing payload segment.");
    if (segments.size() < 3) return TransformOutcome::failure("Invalid JWT: missing signature segment.");
    // The size tests above make both index accesses valid. The signature may be empty, so a token
    // of the form "header.payload." is accepted.
    if (segments.size() > 3 || segments[0].empty() || segments[1].empty()) {
        return TransformOutcome::failure("Invalid JWT: expected exactly three compact segments.");
    }
    auto header = actions::decode_jwt_segment(segments[0], "header");
    if (!header.ok()) return TransformOutcome::failure(header.error());
    // Decoding and parsing a segment runs without a look at the flag, so it is read again between
    // the two.
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    auto payload = actions::decode_jwt_segment(segments[1], "payload");
    if (!payload.ok()) return TransformOutcome::failure(payload.error());
    // The ordered type keeps insertion order, so the output lists header, payload and signature as
    // in the token.
    nlohmann::ordered_json decoded = nlohmann::ordered_json::object();
    decoded["header"] = std::move(header.value());
    decoded["payload"] = std::move(payload.value());
    // The signature stays in its encoded form, as its bytes are neither JSON nor, in general,
    // text.
    decoded["signature"] = std::string(segments[2]);
    return finish_text_transformation(context, actions::write_pretty_json(decoded),
                                      "Decoded JWT without verifying its signature.",
                                      "JWT already matches the decoded JSON output.");
}

}  // namespace

// Binds each action to its transform. All of them share one signature, so a swapped pair would
// still compile and run the wrong conversion.
void register_encoding_actions(ActionTable& table) {
    table.add(TransformAction::encoding_base64_encode, &transform_encoding_base64_encode);
    table.add(TransformAction::encoding_base64_decode, &transform_encoding_base64_decode);
    table.add(TransformAction::encoding_base64url_encode, &transform_encoding_base64url_encode);
    table.add(TransformAction::encoding_base64url_decode, &transform_encoding_base64url_decode);
    table.add(TransformAction::encoding_html_encode, &transform_encoding_html_encode);
    table.add(TransformAction::encoding_html_decode, &transform_encoding_html_decode);
    table.add(TransformAction::encoding_gzip_to_base64, &transform_encoding_gzip_to_base64);
    table.add(TransformAction::encoding_gzip_from_base64, &transform_encoding_gzip_from_base64);
    table.add(TransformAction::encoding_jwt_decode, &transform_encoding_jwt_decode);
}

}  // namespace vornalith::transform

// Text to and from hexadecimal bytes, and numbers between decimal, binary and hexadecimal per line.
#include <optional>
#include <string>

#include "actions/utf8_error.h"
#include "families.h"
#include "line_pieces.h"
#include "text/unicode.h"

namespace vornalith::transform {

namespace {

using u128 = unsigned __int128;

// Polling happens where the byte index is a multiple of this, so index 0 polls too and the loops
// don't pay for the cancel call on each byte.
constexpr std::size_t kByteCheckSpacing = 4096;
constexpr std::size_t kLineCheckSpacing = 512;
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Returns -1 for a character that is no hex digit, so callers must test the sign before using the
// value. read_digits also uses it for bases 2 and 10 and turns away digits that are too large for
// the base.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

TransformOutcome transform_convert_ascii_to_hex(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    // The result size is known exactly, two digits for each byte, so an oversized result is
    // refused before its buffer is allocated.
    if (!output_within_cap(text.size() * 2)) {
        return TransformOutcome::failure(std::string(kOutputTooLargeMessage));
    }
    std::string out(text.size() * 2, '0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % kByteCheckSpacing == 0 && context.is_cancelled()) {
            return TransformOutcome::failure(std::string(kCancelledMessage));
        }
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // index outside kUpperHex. As unsigned it splits into 12 and 3 and gives "C3".
        const auto byte = static_cast<unsigned char>(text[i]);
        out[2 * i] = kUpperHex[byte >> 4];
        out[2 * i + 1] = kUpperHex[byte & 0x0F];
    }
    return finish_text_transformation(context, std::move(out), "Converted to hex.",
                                      "Text is already hex.");
}

TransformOutcome transform_convert_hex_to_ascii(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;  // the first digit of a pair, while one is pending
    for (std::size_t i = 0; i < text.size();) {
        if (i % kByteCheckSpacing == 0 && context.is_cancelled()) {
            return TransformOutcome::failure(std::string(kCancelledMessage));
        }
        const char c = text[i];
        // Whitespace is skipped even between the two digits of a pair: in "4 1" the 4 stays
        // pending in `high` and the result is still "A".
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') {
            ++i;
            continue;
        }
        const int value = hex_value(c);
        if (value < 0) {
            // The message quotes the text up to where next_code_point leaves `end`, so that a
            // multi-byte character is not cut after its first byte.
            std::size_t end = i;
            text::next_code_point(text, end);
            return TransformOutcome::failure("Invalid hex character: '" +
                                             std::string(text.substr(i, end - i)) + "'");
        }
        if (high < 0) {
            high = value;
        } else {
            // The first digit is the upper half: "41" gives 4 << 4 | 1 = 0x41, the letter A.
            bytes += static_cast<char>(high << 4 | value);
            high = -1;
        }
        ++i;
    }
    // A digit still pending here has no partner. This is tested before the UTF-8 check, so an odd
    // count is the error reported when both apply.
    if (high >= 0) return TransformOutcome::failure("Hex string has an odd number of nibbles.");
    // Digit pairs can spell any byte, FF included, so the bytes are checked before they are handed
    // on as text.
    if (auto error = actions::utf8_error(bytes)) {
        return TransformOutcome::failure("Hex decoded to non-UTF-8 bytes: " + *error);
    }
    return finish_text_transformation(context, std::move(bytes), "Decoded hex to text.",
                                      "Text is already decoded.");
}

// A number read from one line: its magnitude and whether it is written with a minus.
struct LineNumber {
    // Kept apart from the sign and unsigned, so that both -2^127 and the largest unsigned 128-bit
    // value can be held.
    u128 magnitude = 0;
    // May be true for a zero magnitude: read_decimal clears it, read_unsigned_with_sign does not,
    // so binary "-0" is written back as "-0".
    bool negative = false;
};

// One or more digits of `base` whose value fits in 128 bits unsigned.
std::optional<u128> read_digits(std::string_view s, unsigned base) {
    if (s.empty()) return std::nullopt;
    u128 value = 0;
    for (const char c : s) {
        const int digit = hex_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
        // Tests value * base + digit against the 128-bit maximum without computing it, since the
        // product would wrap silently. In base 16, 32 digits F just fit and a 33rd is refused;
        // leading zeros cost nothing.
        if (value > (~u128{0} - static_cast<unsigned>(digit)) / base) return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
    }
    return value;
}

// Optional "+" or "-", then decimal digits within the signed 128-bit range.
std::optional<LineNumber> read_decimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const auto magnitude = read_digits(s, 10);
    // 2^127 is one more than the largest positive signed value, so this magnitude is accepted only
    // with a minus.
    constexpr u128 kSignedLimit = u128{1} << 127;
    if (!magnitude || *magnitude > kSignedLimit || (!negative && *magnitude == kSignedLimit)) {
        return std::nullopt;
    }
    // "-0" loses its minus here and is written as "0".
    return LineNumber{*magnitude, negative && *magnitude != 0};
}

// Optional "-", then optional "+", then digits of `base` within 128 bits unsigned.
std::optional<LineNumber> read_unsigned_with_sign(std::string_view s, unsigned base) {
    bool negative = false;
    if (s.starts_with('-')) {
        negative = true;
        s.remove_prefix(1);
    }
    // Only this order of signs passes: "-+101" reads as -5, while "+-101" fails at the minus,
    // which is no digit.
    if (s.starts_with('+')) s.remove_prefix(1);
    const auto magnitude = read_digits(s, base);
    if (!magnitude) return std::nullopt;
    return LineNumber{*magnitude, negative};
}

// There is no "0b" prefix: the b counts as digit 11, too large for base 2, so such a line is left
// unconverted.
std::optional<LineNumber> read_binary(std::string_view s) { return read_unsigned_with_sign(s, 2); }

// The "0x" prefix comes before the sign: "0x-1F" reads, "-0x1F" does not.
std::optional<LineNumber> read_hex(std::string_view s) {
    // The prefix is optional, but digits must follow: "0x" alone leaves an empty string, which
    // read_digits refuses.
    if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    return read_unsigned_with_sign(s, 16);
}

// Collects digits from the lowest up, adds the minus last and returns the reverse: 26 in base 16
// gives "A", "1" and so "1A". The do-while makes zero come out as "0" rather than empty. No base
// prefix is written.
std::string write_number(const LineNumber& number, unsigned base) {
    std::string digits;
    u128 value = number.magnitude;
    do {
        digits += kUpperHex[static_cast<unsigned>(value % base)];
        value /= base;
    } while (value != 0);
    if (number.negative) digits += '-';
    return {digits.rbegin(), digits.rend()};
}

using NumberReader = std::optional<LineNumber> (*)(std::string_view);

// `read` decides the accepted input form and `base` the output form. A line that `read` refuses,
// an empty one included, is copied as it stands instead of failing the whole text.
TransformOutcome convert_lines(TransformContext& context, NumberReader read, unsigned base,
                               std::string_view success_message, std::string_view unchanged_message) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::string out;
    out.reserve(context.text.size());
    LinePieces pieces(context.text);
    LinePiece piece;
    for (std::size_t index = 0; pieces.next(piece); ++index) {
        if (index % kLineCheckSpacing == 0 && context.is_cancelled()) {
            return TransformOutcome::failure(std::string(kCancelledMessage));
        }
        // Trimming serves the reader only: " 5 " in base 2 becomes "101" without its spaces, but
        // an unreadable line keeps them because piece.content is copied whole.
        const auto number = read(trim_unicode_whitespace(piece.content));
        if (number) {
            out += write_number(*number, base);
        } else {
            out += piece.content;
        }
        out += piece.ending;
        // Binary output of short decimal lines grows about fourfold.
        if (!output_within_cap(out.size())) {
            return TransformOutcome::failure(std::string(kOutputTooLargeMessage));
        }
    }
    return finish_text_transformation(context, std::move(out), success_message, unchanged_message);
}

TransformOutcome transform_convert_decimal_to_binary(TransformContext& context) {
    return convert_lines(context, &read_decimal, 2, "Converted decimal to binary.",
                         "Lines are already in binary.");
}
// Accepts up to 128 significant binary digits, so its result can exceed the signed range that
// read_decimal takes on the way back.
TransformOutcome transform_convert_binary_to_decimal(TransformContext& context) {
    return convert_lines(context, &read_binary, 10, "Converted binary to decimal.",
                         "Lines are already decimal.");
}
TransformOutcome transform_convert_decimal_to_hex(TransformContext& context) {
    return convert_lines(context, &read_decimal, 16, "Converted decimal to hex.",
                         "Lines are already hex.");
}
// Hex digits are a plain magnitude, not two's complement: "FF" gives 255, and a negative result
// needs a written minus.
TransformOutcome transform_convert_hex_to_decimal(TransformContext& context) {
    return convert_lines(context, &read_hex, 10, "Converted hex to decimal.",
                         "Lines are already decimal.");
}

}  // namespace

void register_number_actions(ActionTable& table) {
    table.add(TransformAction::convert_ascii_to_hex, &transform_convert_ascii_to_hex);
    table.add(TransformAction::convert_hex_to_ascii, &transform_convert_hex_to_ascii);
    table.add(TransformAction::convert_decimal_to_binary, &transform_convert_decimal_to_binary);
    table.add(TransformAction::convert_binary_to_decimal, &transform_convert_binary_to_decimal);
    table.add(TransformAction::convert_decimal_to_hex, &transform_convert_decimal_to_hex);
    table.add(TransformAction::convert_hex_to_decimal, &transform_convert_hex_to_decimal);
}

}  // namespace vornalith::transform

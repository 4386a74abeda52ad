/*
 * Decodes percent-encoded text in one pass, shared by the plain and the form variant, and encodes
 * text for the form variant. Decoded bytes are not scanned again, so "%2541" gives "%41" and stops
 * there.
 */
#include "actions/percent_encoding.h"

#include "actions/utf8_error.h"

namespace vornalith::transform::actions {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <bool PlusIsSpace>
std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so a trailing "%4" is kept literally.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        // After a failed escape only the "%" is consumed, so "%%41" gives "%A".
        out.push_back(PlusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

}  // namespace

std::string percent_decode(std::string_view text) { return decode<false>(text); }

// "+" is replaced during decoding, not afterwards, so "%2B" stays a real plus. The replacement
// step runs last because escapes can yield invalid UTF-8.
std::string form_urlencoded_decode(std::string_view text) { return with_replacement_characters(decode<true>(text)); }

void append_form_urlencoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Unsigned, so that b >> 4 is a valid index for bytes from 0x80 up.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '*' || b == '-' ||
            b == '.' || b == '_') {
            out.push_back(c);
        } else if (b == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
}

}  // namespace vornalith::transform::actions

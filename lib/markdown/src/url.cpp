/*
 * Reads the scheme of a link target, and decodes and checks text meant for display.
 * is_allowed_preview_url runs clean_url before url_scheme, so that a scheme broken up by tabs or
 * line breaks is still seen whole. percent_decode can produce bytes that are not valid UTF-8,
 * which has_unsafe_display_characters reports as unsafe. No function here keeps state.
 */
#include "markdown/url.h"

#include "text/unicode.h"

namespace vornalith::markdown {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (is_ascii_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string clean_url(std::string_view value) {
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && static_cast<unsigned char>(value[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(value[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char c = value[i];
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

std::optional<std::string> url_scheme(std::string_view cleaned) {
    if (cleaned.empty() || !is_ascii_alpha(cleaned[0])) return std::nullopt;
    for (std::size_t i = 1; i < cleaned.size(); ++i) {
        const char c = cleaned[i];
        if (c == ':') {
            std::string scheme(cleaned.substr(0, i));
            for (char& s : scheme) {
                if (s >= 'A' && s <= 'Z') s = static_cast<char>(s - 'A' + 'a');
            }
            return scheme;
        }
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return std::nullopt;
}

bool is_allowed_preview_url(std::string_view value) {
    const auto scheme = url_scheme(clean_url(value));
    // Without a scheme the target is relative, so there is nothing to refuse. The comparisons
    // below rely on url_scheme returning lower case.
    if (!scheme) return true;
    return *scheme == "http" || *scheme == "https" || *scheme == "mailto" || *scheme == "ftp" || *scheme == "tel";
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present; a cut-off `%4` or a malformed `%zz` is copied as it stands.
        // Decoding is a single pass, so `%2541` becomes `%41` and not `A`.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool has_unsafe_display_characters(std::string_view utf8) {
    // Must come before the loop, which reads code points and so needs well-formed input.
    if (!text::is_valid_utf8(utf8)) return true;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = text::next_code_point(utf8, i);
        // Control characters, then the marks, embeddings, overrides and isolates that change text
        // direction and can make a name read differently from its bytes.
        if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || cp == 0x200E || cp == 0x200F ||
            (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) {
            return true;
        }
    }
    return false;
}

}  // namespace vornalith::markdown

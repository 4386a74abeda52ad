/*
 * Rewrites text for HTML in one pass, copying unchanged runs whole and breaking off where a byte
 * needs a substitute. `append_escaped` picks substitutes by the `Escape` form, while `as_parsed`
 * makes just the parser's replacements and leaves & and quotes alone. Both ask `replaced_length`
 * which code points become U+FFFD, so the text a URL filter judges agrees with what the Html forms
 * write. No state is kept between calls.
 */
#include "html_escape.h"

namespace vornalith::markdown {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the code point at `i` when an HTML parser replaces it, else 0.
std::size_t replaced_length(std::string_view text, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char b = p[i];
    if (b < 0x20) return b == '\t' || b == '\n' || b == '\f' || b == '\r' ? 0 : 1;
    if (b == 0x7F) return 1;
    // The multi-byte tests check the remaining length first, so a sequence cut off by the end of
    // the text answers 0 and is copied as it stands.
    if (b == 0xC2 && i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F) return 2;
    if (b == 0xEF && i + 2 < n) {
        if (p[i + 1] == 0xB7 && p[i + 2] >= 0x90 && p[i + 2] <= 0xAF) return 3;  // U+FDD0..U+FDEF
        if (p[i + 1] == 0xBF && p[i + 2] >= 0xBE) return 3;                     // U+FFFE, U+FFFF
    }
    // Finds the last two code points of a plane above the first: the low nibble of the second byte
    // and the six bits of the third must all be ones. U+1FFFE is F0 9F BF BE, which gives 4.
    if (b >= 0xF0 && i + 3 < n && (p[i + 1] & 0x0F) == 0x0F && p[i + 2] == 0xBF && p[i + 3] >= 0xBE) return 4;
    return 0;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, Escape how) {
    const bool html = how == Escape::HtmlText || how == Escape::HtmlAttribute;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string_view replacement;
        std::size_t length = 1;
        switch (c) {
            case '&': replacement = "&amp;"; break;
            case '"': if (how != Escape::HtmlText) replacement = "&quot;"; break;
            case '<': if (how != Escape::MarkdownDestination) replacement = "&lt;"; break;
            case '>': if (how != Escape::MarkdownDestination) replacement = "&gt;"; break;
            case '\'': if (how == Escape::MarkdownDestination) replacement = "&#x27;"; break;
            case '\r':
                if (!html) break;
                replacement = "\n";
                if (i + 1 < text.size() && text[i + 1] == '\n') length = 2;
                break;
            default:
                // Printable ASCII skips the lookup. Continuation bytes do reach `replaced_length`,
                // match nothing there and stay in the current run.
                if (!html || (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)) break;
                length = replaced_length(text, i);
                if (length > 0) {
                    replacement = kReplacement;
                } else {
                    length = 1;
                }
                break;
        }
        // An empty replacement means the byte stays in the pending run, which is copied later.
        if (replacement.empty()) continue;
        out.append(text, start, i - start);
        out.append(replacement);
        // Steps over the rest of a replaced sequence. For "a\r\nb" the match at i = 1 has length
        // 2, so i becomes 2, `start` 3, and the loop goes on at "b".
        i += length - 1;
        start = i + 1;
    }
    out.append(text, start, text.size() - start);
}

std::string as_parsed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t length = 0;
        std::string_view replacement;
        if (text[i] == '\r') {
            replacement = "\n";
            // CR LF is taken as one unit; handled singly it would give two line feeds.
            length = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if ((length = replaced_length(text, i)) > 0) {
            replacement = kReplacement;
        } else {
            continue;
        }
        out.append(text, start, i - start);
        out.append(replacement);
        i += length - 1;
        start = i + 1;
    }
    out.append(text, start, text.size() - start);
    return out;
}

}  // namespace vornalith::markdown

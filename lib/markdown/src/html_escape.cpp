#include "html_escape.h"

namespace vornalith::markdown {

void append_escaped(std::string& out, std::string_view text, Escape how) {
    const bool markdown = how == Escape::MarkdownText || how == Escape::MarkdownDestination;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* replacement = nullptr;
        switch (text[i]) {
            case '&': replacement = "&amp;"; break;
            case '"': replacement = how == Escape::HtmlText ? nullptr : "&quot;"; break;
            case '<': replacement = how == Escape::MarkdownDestination ? nullptr : "&lt;"; break;
            case '>': replacement = how == Escape::MarkdownDestination ? nullptr : "&gt;"; break;
            case '\'': replacement = how == Escape::MarkdownDestination ? "&#x27;" : nullptr; break;
            case '\r':
                // An HTML parser reads CR and CR LF as LF; the serialised form says so itself.
                if (markdown) break;
                out.append(text, start, i - start);
                out.push_back('\n');
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = i + 1;
                continue;
            default: break;
        }
        if (!replacement) continue;
        out.append(text, start, i - start);
        out.append(replacement);
        start = i + 1;
    }
    out.append(text, start, text.size() - start);
}

}  // namespace vornalith::markdown

/*
 * Decides whether text is XML through tests ordered from conclusive to weak, where the first one
 * that applies settles the answer. A declaration or namespace is enough by itself, while a plain
 * root element must be a non-HTML name backed by further tags.
 */
#include <algorithm>
#include <array>
#include <string>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"
#include "text/unicode.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

// Entries must be lower case, because the root name is lowered before the lookup.
constexpr std::array<std::string_view, 36> kHtmlRootNames = {
    "html", "head",  "body",   "div",    "span", "p",   "a",      "script",  "style", "link", "meta",   "title",
    "form", "input", "button", "table",  "ul",   "ol",  "li",     "h1",      "h2",    "h3",   "h4",     "h5",
    "h6",   "img",   "br",     "hr",     "section", "article", "nav", "footer", "header", "main", "aside", "template",
};

struct XmlPatterns {
    Regex php_tag = Regex::must(R"(<\?(php|=)\b)");
    Regex xmlns = Regex::must(R"(\bxmlns\s*=)");
    Regex comment = Regex::must(R"(<!--[\s\S]*?-->\s*)");
    Regex root = Regex::must(R"(^<([a-zA-Z_][\w:.\-]*))");
    Regex open_tag = Regex::must(R"(<[a-zA-Z_][\w:.\-]*)");
    Regex close_tag = Regex::must(R"(</[a-zA-Z_][\w:.\-]*)");
};

}  // namespace

bool looks_like_xml(std::string_view text, bool) {
    static const XmlPatterns p;
    if (text.starts_with("<?xml")) return true;
    if (!text.starts_with('<')) return false;
    // Must precede the xmlns test, since a PHP page can emit markup that declares a namespace.
    if (p.php_tag.is_match(text)) return false;
    if (p.xmlns.is_match(text)) return true;
    if (text.starts_with("<!--")) {
        const std::string rest = p.comment.replace_all(text, "", true);
        if (trim(rest).starts_with('<')) return true;
    }
    // The root pattern is anchored and needs a name right after `<`, so text opening with
    // `<!DOCTYPE` stops here.
    auto caps = p.root.captures(text);
    if (!caps) return false;
    const std::string name = text::to_lower(caps->str(1));
    if (std::find(kHtmlRootNames.begin(), kHtmlRootNames.end(), name) != kHtmlRootNames.end()) return false;
    if (name.find(':') != std::string::npos) return true;
    // `<a><b/></a>` passes with two opening tags and one closing tag; `<a></a>` has one opening
    // tag and fails.
    return p.open_tag.count(text, 2) >= 2 && p.close_tag.count(text, 1) >= 1;
}

}  // namespace vornalith::langdetect

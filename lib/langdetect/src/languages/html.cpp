/*
 * Recognises HTML by its opening or by its tags. An XML declaration or a mark of a component
 * template refuses the text first, so even a doctype cannot rescue it. After that a doctype or
 * html root at the very start accepts it, and other texts must start with "<" and hold two
 * different listed tags.
 */
#include <string>

#include "langdetect/detectors.h"
#include "text/regex.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct HtmlPatterns {
    Regex refusals[3] = {
        Regex::must(R"(\{#\w+)"),
        Regex::must(R"(\$(state|derived|effect)\()"),
        Regex::must(R"(\bv-if=|\bv-for=|\bv-model=)"),
    };
    Regex doctype = Regex::must(R"((?i)^<!doctype\s+html)");
    Regex html_root = Regex::must(R"((?i)^<html[\s>])");
    std::vector<Regex> tags = [] {
        std::vector<Regex> out;
        for (const char* name : {"head", "body", "div", "span", "script", "style", "meta", "link", "form", "input",
                                 "button", "table", "section", "article", "nav", "footer", "header", "main", "aside"}) {
            // The closing class keeps "<header>" from matching as "head".
            out.push_back(Regex::must("(?i)<" + std::string(name) + R"([\s>])"));
        }
        return out;
    }();
};

}  // namespace

bool looks_like_html(std::string_view text, bool) {
    static const HtmlPatterns p;
    if (text.starts_with("<?xml")) return false;
    for (const auto& re : p.refusals) {
        if (re.is_match(text)) return false;
    }
    if (p.doctype.is_match(text) || p.html_root.is_match(text)) return true;
    if (!text.starts_with('<')) return false;
    int found = 0;
    for (const auto& re : p.tags) {
        // Each name counts once: ten divs give 1, a div and a span give 2.
        if (re.is_match(text) && ++found >= 2) return true;
    }
    return false;
}

}  // namespace vornalith::langdetect

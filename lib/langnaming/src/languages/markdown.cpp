// Markdown is named after its front-matter title or name, else its first meaningful heading, else
// the kind of project document it reads as.
#include <string>

#include "extractors.h"
#include "text/regex.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

// Walks a Markdown text line by line and returns the first usable name it meets. A front-matter
// block is read first: a title in it wins at once, while a name is held back until the block ends.
// After that each heading is stripped of markup and taken unless it is empty, a legal notice or a
// bare version number. Only when no line gives a name is the start of the text searched for
// phrases typical of changelogs, contribution guides, security policies and codes of conduct.
constexpr std::size_t kKindMarkerWindow = 2000;

struct MarkdownPatterns {
    text::Regex inline_tag = text::Regex::must(R"(<[^>]+>)");
    text::Regex link = text::Regex::must(R"(\[([^\]]*)\]\([^)]*\))");
    text::Regex attribute_block = text::Regex::must(R"(\s*\{[^}]*\})");
    // Anchored at both ends, so v1.2.3, 2.0-rc1 and a bare 2024 count as versions, while "1.2.3
    // Bug fixes" does not and can become a name.
    text::Regex version = text::Regex::must(
        R"(^v?\d+(?:\.\d+)*(?:[-.]?(?:alpha|beta|rc|dev|snapshot|pre|post|RELEASE|FINAL|GA)\d*)?$)");
};

// The regexes are compiled once, on first use, and shared by later calls.
const MarkdownPatterns& patterns() {
    static const MarkdownPatterns p;
    return p;
}

// Removes each leading and trailing c, whether or not the two sides pair up.
std::string_view strip_char(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

// The value of a front-matter line after its key, unquoted.
std::string_view front_matter_value(std::string_view rest) {
    // Double quotes come off before single ones, and the last trim removes spaces that stood
    // inside the quotes.
    return trim_space(strip_char(strip_char(trim_space(rest), '"'), '\''));
}

bool is_passed_over_heading(std::string_view heading) {
    std::string lower = text::to_lower(heading);
    return lower.starts_with("copyright") || lower.starts_with("license") || lower.starts_with("all rights reserved");
}

// [Cart](cart.md) <b>API</b> {#api} becomes Cart API. Tags go before links, so a link around
// nothing but an image tag shrinks to an empty label and the caller skips that heading.
std::string clean_heading(std::string_view heading) {
    const MarkdownPatterns& p = patterns();
    std::string s = p.inline_tag.replace_all(heading, "", true);
    s = p.link.replace_all(s, "$1");
    std::erase(s, '`');
    s = p.attribute_block.replace_all(trim_space(s), "", true);
    return std::string(trim_space(s));
}

bool has(std::string_view s, std::string_view needle) { return s.find(needle) != std::string_view::npos; }

RawName name_by_document_kind(std::string_view content) {
    std::string lower = text::to_lower(content);
    // The cut is measured on the lowered copy, since lowering can change the byte length, and it
    // does not split a character.
    std::string_view head = std::string_view(lower).substr(0, text::floor_char_boundary(lower, kKindMarkerWindow));
    // A bracketed heading alone is not proof of a changelog; it needs a change section or a web
    // link beside it.
    bool versioned = has(head, "## [");
    if (has(head, "changelog") ||
        (versioned && (has(head, "### added") || has(head, "### changed") || has(head, "### fixed"))) ||
        (versioned && has(head, "](http"))) {
        return "changelog";
    }
    if (has(head, "contributing") && (has(head, "pull request") || has(head, "issue") || has(head, "fork"))) {
        return "contributing-guide";
    }
    if (has(head, "security") && has(head, "vulnerabilit")) return "security-policy";
    if (has(head, "code of conduct") || has(head, "contributor covenant")) return "code-of-conduct";
    return std::nullopt;
}

}  // namespace

RawName name_from_markdown(std::string_view capped) {
    bool in_front_matter = false;
    bool front_matter_closed = false;
    RawName stored_name;

    auto lines = split_lines(capped);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = trim_space(lines[index]);
        // Front matter opens on the very first line only; a later --- is an ordinary line.
        if (index == 0 && line == "---") {
            in_front_matter = true;
            continue;
        }
        if (in_front_matter) {
            if (line.size() == 3) {
                if (line == "---" || line == "...") {
                    in_front_matter = false;
                    front_matter_closed = true;
                }
            } else if (line.starts_with("title:")) {
                // Returns at once, so a title beats a name that stands above it in the block.
                std::string_view title = front_matter_value(line.substr(6));
                if (!title.empty()) return std::string(title);
            } else if (line.starts_with("name:")) {
                std::string_view name = front_matter_value(line.substr(5));
                if (!name.empty() && !stored_name) stored_name = std::string(name);
            }
            // Front-matter lines never reach the heading code, so a # comment in the block is not
            // taken for a heading.
            continue;
        }
        // A held name is returned at the first line after the block, ahead of all headings.
        if (front_matter_closed) {
            if (stored_name) return stored_name;
            front_matter_closed = false;
        }
        if (line.empty() || line.front() != '#') continue;
        std::string_view heading = line;
        while (!heading.empty() && heading.front() == '#') heading.remove_prefix(1);
        heading = trim_space(heading);
        if (heading.empty() || is_passed_over_heading(heading)) continue;
        std::string cleaned = clean_heading(heading);
        if (cleaned.empty() || patterns().version.is_match(cleaned)) continue;
        return cleaned;
    }
    // Reached with a name when the block ends on the last line or is cut off before its closing
    // mark.
    if (stored_name) return stored_name;
    return name_by_document_kind(capped);
}

}  // namespace vornalith::langnaming

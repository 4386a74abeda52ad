/*
 * Weighs the marks of Markdown against the marks of program code. Front matter, or a heading
 * together with a module import, can settle the matter early; otherwise code is scored on a view
 * without code blocks and Markdown on the whole text. The code score then sets how much Markdown
 * is asked for. Headings are judged by the lines around them, because a hash also starts a comment
 * in scripts and configuration.
 */
#include <string>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"
#include "languages/marks.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct MarkdownPatterns {
    Regex component = Regex::must(
        R"((?m)(^\s*<(script|style|Layout|Component|Fragment)\b|^\s*import\s+[\w\{].*from\s+['"]|^\s*export\s+(const|default|function|let)\s|<[A-Z]\w+[\s/>]))");
    Regex key_line = Regex::must(R"((?m)^\s*[a-zA-Z_][\w.\-]*\s*:)");
    Regex body_marks = Regex::must(R"((?m)(^#{1,6}[ \t]+\S|\[.+?\]\(.+?\)|\*\*.+?\*\*|^```|^\s*>\s+\S))");
    // Blanks, not \s: a line of "#" alone followed by a comment line is no heading.
    Regex heading = Regex::must(R"((?m)^#{1,6}[ \t]+\S)");
    // A line of program code or configuration: what a hash comment stands above in a script.
    LinePattern code_or_config = LinePattern(R"re((?x)
          ^[\w.\-]+\s*[+:]?=\s*\S                         # an assignment or a key = value line
        | ^\[\[?[\w.\-"' ]+\]\]?\s*(\#.*)?$                # a table or section header
        | ^[a-z_][\w.\-]*:(\s|$)                           # a lower-case key: value line
        | [;{}]$                                           # a statement or block end
        | ^[\w.:$\-]+(\(|\s+\(\s*\))                        # a call or function head
        | ^[a-z][\w\-]*\s+--?[a-zA-Z]                       # a command with an option
        | ^\[\[?\s                                         # a shell test
        | ^\$[\w:{]                                        # a variable
        | ^[A-Z][a-z]+-[A-Z]\w+                            # a Verb-Noun command
        | ^=(cut|pod|head\d|over|item|back|begin|end|for|encoding)\b  # a POD command
        | ^(import|from|use|require|package|def|class|function|sub|my|our|local|param|export|set|if|for|while|case)\s
        )re");
    Regex import = Regex::must(R"((?m)^\s*import\s+[\w\{*].*\s+from\s+['"`])");
    std::vector<Mark> markdown_marks = [] {
        std::vector<Mark> m;
        m.push_back({Regex::must(R"(\[.+?\]\(.+?\))"), 2});
        // An image with alt text matches the link pattern above as well, so it scores 4 in all.
        m.push_back({Regex::must(R"(!\[.*?\]\(.+?\))"), 2});
        m.push_back({Regex::must(R"((?m)^\s*[\-*+]\s+\S)"), 1});
        m.push_back({Regex::must(R"((?m)^\s*\d+\.\s+\S)"), 1});
        m.push_back({Regex::must(R"((?m)^\s*>\s+)"), 1});
        m.push_back({Regex::must(R"(\*\*.+?\*\*)"), 1});
        m.push_back({Regex::must(R"((?m)^```)"), 2});
        m.push_back({Regex::must(R"((?m)^\|.+\|.+\|)"), 2});
        m.push_back({Regex::must(R"((?m)^---\s*$)"), 1});
        return m;
    }();
    std::vector<Mark> code_marks = [] {
        std::vector<Mark> m;
        m.push_back({Regex::must(R"((?m)^/\*\*?\s)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*(import|export)\s+)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*(const|let|var)\s+\w+\s*[=:])"), 2});
        m.push_back({Regex::must(R"((?m)^\s*function\s+\w*\s*\()"), 2});
        m.push_back({Regex::must(R"((?m)^\s*(interface|type|enum)\s+\w+)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*class\s+\w+)"), 3});
        m.push_back({Regex::must(R"((?m)=>\s*[\{(\n])"), 2});
        m.push_back({Regex::must(R"((?m)^\s*def\s+[\w.]+)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*#include\s*[<"])"), 3});
        m.push_back({Regex::must(R"((?m);\s*$)"), 1});
        m.push_back({Regex::must(R"((?m)^\s*async\s+(function|\w+\s*[=(]))"), 2});
        // One such line scores 4, which by itself raises the Markdown score asked for from 3 to 8.
        // A value that starts with "h", as a web address does, is not counted.
        m.push_back({Regex::must(R"((?m)^\s*[a-zA-Z_][\w.\-]*\s*:\s+[^h\s])"), 4});
        m.push_back({Regex::must(R"((?m)^#.*coding\s*[:=]\s*[-\w]+)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*module\s+[A-Z]\w*)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*end\s*$)"), 2});
        m.push_back({Regex::must(R"((?m)^#\s*frozen_string_literal:)"), 3});
        m.push_back({Regex::must(R"((?m)^\s*[a-zA-Z_]\w*(?:\.\w+){2,})"), 3});
        return m;
    }();
};

enum class FrontMatter { Decides, GoOn };

// Judges a text that opens with "---" by the body below the closing "---". Decides accepts the
// text as Markdown; GoOn refuses nothing and leaves the text to the later tests. With no closing
// line the answer is GoOn.
FrontMatter front_matter(const MarkdownPatterns& p, std::string_view text) {
    if (!text.starts_with("---")) return FrontMatter::GoOn;
    const auto lines = split_lines(text);
    if (lines.size() < 2) return FrontMatter::GoOn;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Only the first closing line is judged, since each path below it returns.
        if (trim(lines[i]) != "---") continue;
        std::string body;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (j > i + 1) body.push_back('\n');
            body.append(lines[j]);
        }
        const std::string_view b = trim(body);
        if (b.empty()) return FrontMatter::Decides;
        if (p.component.is_match(b)) return FrontMatter::GoOn;
        // A body with keys and no Markdown marks may be a further YAML document: "name: x" goes
        // on, while the same line under "## Setup" decides.
        if (p.key_line.is_match(b) && !p.body_marks.is_match(b)) return FrontMatter::GoOn;
        return FrontMatter::Decides;
    }
    return FrontMatter::GoOn;
}

// Equal to the lower bar in looks_like_markdown, so a heading alone is enough there when the code
// score is 2 or less.
constexpr int kHeadingWeight = 3;

// Whether some heading line is a heading and not a hash comment of code or configuration. It is
// judged by the first line below it that is neither blank nor a hash line, and, at the end of the
// text, by the last such line above it: a heading is one where that line is not code. Hash lines
// that hold a bare "#" or two single-hash lines in a row are a comment block, never headings.
bool has_heading(const MarkdownPatterns& p, std::string_view text) {
    if (!p.heading.is_match(text)) return false;
    bool pending = false, comment_block = false, single_above = false;
    std::string_view last_content;
    for (auto line : split_lines(text)) {
        const std::string_view t = trim(line);
        if (t.starts_with('#')) {
            const bool single = t.size() == 1 || t[1] == ' ' || t[1] == '\t';
            // "# Build" directly above "# Run" is a comment block and cancels the pending heading;
            // "# Title" above "## Part" is not, because the second line has two hashes.
            if (t.size() == 1 || (single && single_above)) comment_block = true;
            if (comment_block) pending = false;
            else if (!pending) pending = p.heading.is_match(line);
            single_above = single;
            continue;
        }
        // A blank line also ends the comment block, but it leaves a pending heading to wait for
        // the next line with content.
        comment_block = single_above = false;
        if (t.empty()) continue;
        last_content = t;
        if (!pending) continue;
        // "# List files" above "ls -la" is dropped as a comment; above "This tool lists files." it
        // is a heading and ends the search.
        if (!p.code_or_config.is_match(t)) return true;
        pending = false;
    }
    // Nothing followed the pending heading, so the last content above it decides. A text made of
    // headings alone has no such content and passes.
    return pending && (last_content.empty() || !p.code_or_config.is_match(last_content));
}

bool is_indented(std::string_view line) { return line.starts_with("    ") || line.starts_with('\t'); }

}  // namespace

// Copies the text without its code blocks, so that samples shown in a Markdown document do not
// count as code. Fence lines are kept and the lines between them dropped; an indented block is
// dropped when a blank line stands before it.
std::string markdown_prose_view(std::string_view text) {
    std::string out;
    bool in_fence = false, previous_blank = false, dropping = false;
    auto take = [&](std::string_view line) {
        out.append(line);
        out.push_back('\n');
        dropping = false;
    };
    for (auto line : split_lines(text)) {
        const std::string_view t = trim(line);
        if (t.starts_with("```")) {
            take(line);
            // Each fence line flips the state, so after a fence that is not closed no line but a
            // later fence line is kept.
            in_fence = !in_fence;
            previous_blank = false;
        } else if (in_fence) {
            previous_blank = false;
        } else if (t.empty()) {
            previous_blank = true;
            // Blank lines inside a dropped block go with it.
            if (!dropping) out.push_back('\n');
        } else if (is_indented(line)) {
            // Indented text directly under a kept line continues that line and stays. The dropping
            // flag carries a block past its first line, as previous_blank is cleared by then; the
            // next line taken ends it.
            if (previous_blank || dropping) {
                dropping = true;
            } else {
                take(line);
            }
            previous_blank = false;
        } else {
            take(line);
            previous_blank = false;
        }
    }
    return out;
}

bool looks_like_markdown(std::string_view text, bool) {
    static const MarkdownPatterns p;
    if (text.starts_with('<') || text.starts_with('[') || text.starts_with('{')) return false;
    if (front_matter(p, text) == FrontMatter::Decides) return true;
    if (p.heading.is_match(text) && p.import.is_match(text)) return true;
    // Only the code score uses the reduced view. Markdown is scored on the full text below.
    const int code = score_marks(p.code_marks, markdown_prose_view(text));
    // An import and a class line outside code blocks give 6 and refuse the text, however much
    // Markdown it holds.
    if (code > 5) return false;
    const int markdown = (has_heading(p, text) ? kHeadingWeight : 0) + score_marks(p.markdown_marks, text);
    // A code score of 3 to 5 asks for 8 points, such as a heading 3, a link 2, a fence 2 and a
    // list item 1.
    return markdown >= (code > 2 ? 8 : 3);
}

}  // namespace vornalith::langdetect

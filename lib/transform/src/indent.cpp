/*
 * Decides whether a text is indented with tabs or spaces and how wide one level is. An explicit
 * mode in the parameters wins; the "detect" mode hands over to detect_indent, which reads the
 * first lines, counts tab and space lines, and takes the most frequent growth in leading spaces as
 * the width.
 */
#include "transform/indent.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "line_pieces.h"
#include "text/unicode.h"
#include "transform/contract.h"

namespace vornalith::transform {

namespace {

constexpr std::size_t kDetectLineLimit = 1000;

std::uint32_t clamp_width(std::uint64_t width) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(width, 1, kMaxIndentWidth));
}

// Byte length of the leading Unicode whitespace of `line`.
std::size_t lead_length(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t next = pos;
        if (!is_unicode_whitespace(text::next_code_point(line, next))) break;
        // The position moves on only after the decoded code point proves to be whitespace, so the
        // result ends on a code point boundary.
        pos = next;
    }
    return pos;
}

bool all_of_byte(std::string_view s, char c) {
    return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

}  // namespace

ResolvedIndent resolve_indent_style(const TransformationParams* params, std::string_view text) {
    // Missing parameters, a missing configuration and an unknown mode all give the
    // default-constructed style.
    if (params == nullptr || !params->indent_config) return {};
    const IndentConfig& config = *params->indent_config;
    const std::uint32_t width = config.indent_size ? clamp_width(*config.indent_size) : 2;
    if (config.indent_mode == "tab") return {true, width};
    if (config.indent_mode == "spaces") return {false, width};
    if (config.indent_mode == "detect") return detect_indent(text);
    return {};
}

ResolvedIndent detect_indent(std::string_view text) {
    std::uint64_t tab_lines = 0;
    std::uint64_t space_lines = 0;
    constexpr std::size_t kUnknown = SIZE_MAX;
    std::size_t previous = kUnknown;
    std::map<std::size_t, std::uint64_t> increases;

    LinePieces pieces(text);
    LinePiece piece;
    for (std::size_t count = 0; count < kDetectLineLimit && pieces.next(piece); ++count) {
        const std::string_view line = piece.content;
        const std::size_t n = lead_length(line);
        const std::string_view rest = line.substr(n);
        // Blank lines and lines that open a comment say nothing about nesting, yet they still
        // count towards the line limit.
        if (rest.empty() || rest.starts_with("//") || rest.starts_with("/*")) continue;
        const std::string_view lead = line.substr(0, n);
        if (n == 0) {
            previous = 0;
        } else if (all_of_byte(lead, '\t')) {
            ++tab_lines;
            // A tab line has no width in spaces, so the next space line must not be compared with
            // an older one.
            previous = kUnknown;
        } else if (all_of_byte(lead, ' ') && n >= 2) {
            ++space_lines;
            // Only growth counts. Leads of 0, 4, 8 and 4 spaces give two increases of 4, and the
            // step back from 8 adds nothing.
            if (previous != kUnknown && n > previous) ++increases[n - previous];
            previous = n;
        } else if (lead != " ") {
            // Mixed or unusual whitespace breaks the comparison; a lead of exactly one space
            // leaves the previous width as it was.
            previous = kUnknown;
        }
    }

    // Tabs win a tie with spaces.
    if (tab_lines > 0 && tab_lines >= space_lines) return {true, 1};
    // No growth was seen, as in a flat text, so the width falls back to 2.
    if (increases.empty()) return {false, 2};
    // Ties go to the smaller increase: the map is ordered and only a strictly larger count wins.
    auto best = increases.begin();
    for (auto it = increases.begin(); it != increases.end(); ++it) {
        if (it->second > best->second) best = it;
    }
    return {false, clamp_width(best->first)};
}

}  // namespace vornalith::transform

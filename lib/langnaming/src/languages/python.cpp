// Python: a public declaration (class, __all__ entry, top-level function), else an imported module,
// else the first line of the module docstring.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

constexpr std::uint8_t kClassWeight = 9;
constexpr std::uint8_t kExportWeight = 8;
constexpr std::uint8_t kFunctionWeight = 7;
constexpr std::uint8_t kImportWeight = 4;

void collect_exports(std::string_view content, std::vector<NameCandidate>& out) {
    // `[^\]]+` crosses line breaks, so a list spread over several lines is read up to its first
    // "]"; an empty `[]` does not match and adds no candidate.
    static const Regex all_list = Regex::must(R"((?m)^__all__\s*=\s*\[([^\]]+)\])");
    static const Regex quoted = Regex::must(R"(["']([A-Za-z_]\w*)["'])");
    auto assignment = all_list.captures(content);
    if (!assignment) return;
    scan::each_match(quoted, assignment->str(1), 3, [&](const scan::Captures& c) {
        if (!is_generic_name(c.str(1))) out.push_back({std::string(c.str(1)), kExportWeight});
    });
}

// The docstring at the very top, after blank and comment lines; its first non-blank line.
RawName docstring_name(std::string_view content) {
    // The body is 5 to 80 characters without its own quote character and must run up to the
    // closing quotes or to "...", so a longer docstring still matches when "..." falls within that
    // range.
    static const Regex docstring = Regex::must(
        R"re((?s)\A(?:\s*#[^\n]*\n)*\s*(?:"""([^"]{5,80})(?:"""|\.\.\.)|'''([^']{5,80})(?:'''|\.\.\.)))re");
    auto c = docstring.captures(content);
    if (!c) return std::nullopt;
    std::string_view body = trim_space(c->get(1) ? c->str(1) : c->str(2));
    std::string_view first = trim_space(body.substr(0, body.find('\n')));
    // The length is tested again because the pattern measured the whole body: "\nAB\nmore text"
    // gets through it, yet its first line "AB" is too short to serve as a name.
    if (first.size() < 5 || first.size() > 80) return std::nullopt;
    return std::string(first);
}

}  // namespace

RawName name_from_python(std::string_view content) {
    static const Regex class_def = Regex::must(R"((?m)^(?:@\w+\s*\n)*class\s+([A-Za-z_]\w*)\s*[\(:])");
    static const Regex function_def = Regex::must(R"((?m)^(?:async\s+)?def\s+([a-zA-Z][a-zA-Z0-9_]*)\s*\()");
    static const Regex from_import = Regex::must(R"((?m)^from\s+([\w.]+)\s+import)");

    std::vector<NameCandidate> candidates;
    collect_exports(content, candidates);
    scan::collect(candidates, class_def, content, 3, kClassWeight);
    scan::collect(candidates, function_def, content, 3, kFunctionWeight);
    if (auto name = rank_candidates(candidates)) return name;

    scan::each_match(from_import, content, 2, [&](const scan::Captures& c) {
        // `from app.core.parser import x` gives "parser"; `from . import x` leaves nothing after
        // the dot, and the length test drops that along with two-letter modules such as "os".
        std::string_view module = scan::after_last(c.str(1), ".");
        if (module.size() >= 3 && !is_generic_name(module)) candidates.push_back({std::string(module), kImportWeight});
    });
    if (auto name = rank_candidates(candidates)) return name;
    return docstring_name(content);
}

}  // namespace vornalith::langnaming

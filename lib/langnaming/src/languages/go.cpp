// Go: declared types, variables, functions and methods (exported names preferred) and the package,
// else the first line of the package doc comment.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

// Tests the first byte for an ASCII capital, so a name starting with a non-ASCII letter counts as
// not exported.
bool is_exported(std::string_view name) { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }

// The last block of `//` lines before the package clause; blank lines do not break a block.
RawName package_doc_name(std::string_view content) {
    std::vector<std::string_view> comments;
    for (std::string_view raw : scan::first_lines(content, 20)) {
        std::string_view line = trim_space(raw);
        if (line.empty()) continue;
        if (line.starts_with("//")) {
            while (line.starts_with("/")) line.remove_prefix(1);
            line = trim_space(line);
            if (!line.empty()) comments.push_back(line);
        } else if (line.starts_with("package ")) {
            break;
        } else {
            // Any other line ends the block, so comments above it are discarded and do not pass
            // for package documentation.
            comments.clear();
        }
    }
    if (comments.empty()) return std::nullopt;
    std::string_view first = comments.front();
    // Removes the customary opening, whose length with its blank is 8: "Package queue stores jobs"
    // becomes "queue stores jobs". The limits below, 5 to 80 bytes, apply to what remains.
    if (first.starts_with("Package ")) first = trim_space(first.substr(8));
    if (first.size() < 5 || first.size() > 80) return std::nullopt;
    return std::string(first);
}

}  // namespace

// Weights put exported names ahead of unexported ones of the same kind, and types ahead of
// functions and methods. The doc comment is consulted when rank_candidates returns no name.
RawName name_from_go(std::string_view content) {
    static const Regex package = Regex::must(R"((?m)^package\s+([a-zA-Z_]\w*))");
    static const Regex struct_or_interface = Regex::must(R"((?m)^type\s+([A-Za-z_]\w*)\s+(?:struct|interface)\b)");
    static const Regex exported_type = Regex::must(R"((?m)^type\s+([A-Z][A-Za-z0-9_]*)\s+\w)");
    static const Regex exported_var = Regex::must(R"((?m)^var\s+([A-Z][A-Za-z0-9_]*)\s)");
    static const Regex function = Regex::must(R"((?m)^func\s+([A-Za-z_]\w*)\s*\()");
    // The parenthesised receiver separates methods from plain functions; the function pattern
    // wants the name right after "func".
    static const Regex method = Regex::must(R"((?m)^func\s+\([^)]+\)\s+([A-Za-z_]\w*)\s*\()");

    std::vector<NameCandidate> candidates;
    if (auto name = scan::first_group(package, content)) candidates.push_back({*name, 5});
    scan::each_match(struct_or_interface, content, 3, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        // The cast is needed inside the braces: an int chosen at run time would be a narrowing
        // conversion to std::uint8_t, which list initialisation forbids.
        candidates.push_back({std::string(name), static_cast<std::uint8_t>(is_exported(name) ? 9 : 5)});
    });
    scan::each_match(exported_type, content, 2, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        // "type Server struct" matches this pattern as well as the previous one. The check keeps
        // such a type from being added again with weight 7, so this step contributes other types,
        // such as "type Celsius float64".
        for (const auto& known : candidates) {
            if (known.name == name) return;
        }
        candidates.push_back({std::string(name), 7});
    });
    scan::each_match(exported_var, content, 2, [&](const scan::Captures& c) {
        if (!is_generic_name(c.str(1))) candidates.push_back({std::string(c.str(1)), 5});
    });
    scan::each_match(function, content, 3, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        // Generic names are filtered here and for variables. Types and methods are added
        // unfiltered.
        if (is_generic_name(name)) return;
        candidates.push_back({std::string(name), static_cast<std::uint8_t>(is_exported(name) ? 7 : 6)});
    });
    scan::each_match(method, content, 3, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        // Methods weigh 6 or 4, one or more below functions, since they belong to a type that is
        // usually a better name.
        candidates.push_back({std::string(name), static_cast<std::uint8_t>(is_exported(name) ? 6 : 4)});
    });
    if (auto name = rank_candidates(candidates)) return name;
    return package_doc_name(content);
}

}  // namespace vornalith::langnaming

// C and C++: an include guard decides outright; otherwise the heaviest declaration.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

// Used by name_from_c for both macros and functions, which is why upper-case constants and
// function names share one table.
constexpr std::string_view kCIgnoredNames[] = {"main", "init", "test", "setup", "TRUE", "FALSE",
                                           "NULL", "EOF",  "MAX",  "MIN",   "SIZE", "LEN"};
constexpr std::string_view kCppIgnoredFunctions[] = {"main", "init", "test", "setup"};

// MY_PARSER_H names "my-parser"; the guard's suffix (_H, _HPP, _HXX) is dropped.
RawName include_guard_name(std::string_view content) {
    // The macro part is greedy, so the last possible suffix is used: MY_HEADER_H is captured
    // whole, not cut at "_H" of "_HEADER". Text after the suffix is ignored, so FOO_H_INCLUDED
    // captures FOO_H and gives "foo". A macro without such a suffix, as in "#ifndef NDEBUG", does
    // not match. At least two characters must precede the suffix.
    static const Regex guard = Regex::must(R"((?m)^#ifndef\s+([A-Z][A-Z0-9_]+_H(?:PP|XX)?))");
    auto c = guard.captures(content);
    if (!c) return std::nullopt;
    std::string_view macro = c->str(1);
    if (macro.ends_with("_HPP") || macro.ends_with("_HXX")) {
        // Both long suffixes have four characters: MY_PARSER_HPP becomes MY_PARSER here, and
        // "my-parser" after lower-casing and replacing underscores.
        macro.remove_suffix(4);
    } else if (macro.ends_with("_H")) {
        macro.remove_suffix(2);
    }
    if (macro.empty()) return std::nullopt;
    std::string name = scan::ascii_lower(macro);
    for (char& ch : name) {
        if (ch == '_') ch = '-';
    }
    return name;
}

}  // namespace

// Gathers candidates pattern by pattern, each with a fixed weight as the last number, and leaves
// the choice to pick_ranked_name. Structs weigh most at 9, other types 8, functions 7 and macros
// 6.
RawName name_from_c(std::string_view content) {
    static const Regex typedef_body =
        Regex::must(R"((?s)typedef\s+(?:struct|union|enum)?\s*\{[^}]*\}\s*([A-Za-z_]\w+)\s*;)");
    // Allows exactly one word between typedef and the new name: "typedef uint32_t node_id;" gives
    // node_id, while "typedef struct node node_t;" has two words there and does not match.
    static const Regex typedef_alias = Regex::must(R"((?m)^typedef\s+\w+\s+([A-Za-z_]\w+)\s*;)");
    static const Regex enum_decl = Regex::must(R"((?m)^enum\s+([A-Za-z_]\w*))");
    static const Regex struct_decl = Regex::must(R"((?m)^struct\s+([A-Za-z_]\w*))");
    static const Regex union_decl = Regex::must(R"((?m)^union\s+([A-Za-z_]\w*))");
    static const Regex define = Regex::must(R"((?m)^#define\s+([A-Z][A-Z0-9_]{2,})(?:\s|$|\())");
    static const Regex function = Regex::must(
        R"((?m)^(?:static\s+)?(?:inline\s+)?(?:extern\s+)?(?:const\s+)?(?:unsigned\s+|signed\s+|long\s+|short\s+)?(?:void|char|int|float|double|size_t|ssize_t|bool|_Bool|\w+_t)\s+\*?\s*([a-zA-Z_]\w*)\s*\()");

    // A guard returns at once, so no declaration is looked at, whatever its weight.
    if (auto name = include_guard_name(content)) return name;
    std::vector<NameCandidate> candidates;
    scan::collect(candidates, typedef_body, content, 3, 8);
    scan::collect(candidates, typedef_alias, content, 2, 8);
    scan::collect(candidates, enum_decl, content, 2, 8);
    scan::collect(candidates, struct_decl, content, 2, 9);
    scan::collect(candidates, union_decl, content, 2, 8);
    scan::each_match(define, content, 3, [&](const scan::Captures& c) {
        std::string_view macro = c.str(1);
        // Skips guard macros that include_guard_name cannot see. With "#if !defined(FOO_H)" there
        // is no #ifndef line to match, yet "#define FOO_H" would otherwise become a candidate.
        if (!scan::one_of(macro, kCIgnoredNames) && !macro.ends_with("_H")) {
            candidates.push_back({std::string(macro), 6});
        }
    });
    // The pattern starts at the line start and needs a known return type or one ending in _t, so
    // indented calls inside bodies are not taken for functions.
    scan::collect(candidates, function, content, 3, 7, kCIgnoredNames);
    return pick_ranked_name(candidates, {});
}

// Same scheme as name_from_c, with its own patterns and weights. Types must start with a capital
// letter here. Macros are not collected.
RawName name_from_cpp(std::string_view content) {
    static const Regex name_space = Regex::must(R"((?m)^namespace\s+([a-zA-Z_]\w*))");
    static const Regex class_decl =
        Regex::must(R"((?m)^(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+([A-Z][a-zA-Z0-9_]*))");
    static const Regex enum_decl = Regex::must(R"((?m)^enum\s+(?:class\s+)?([A-Z][a-zA-Z0-9_]*))");
    static const Regex using_alias = Regex::must(R"((?m)^using\s+([A-Z][a-zA-Z0-9_]*)\s*=)");
    // Backtracks heavily on long lines of words without a parenthesis; the match limit bounds it.
    static const Regex function = Regex::must(
        R"((?m)^(?:(?:static|inline|virtual|explicit|constexpr|const|unsigned|signed|long|short|void|bool|char|int|float|double|auto|typename|std::\w+)\s+)*(?:[\w:*&]+\s+)*([a-zA-Z_]\w*)\s*\()");

    if (auto name = include_guard_name(content)) return name;
    std::vector<NameCandidate> candidates;
    // The namespace has the lowest weight, 5, so it serves as a fallback behind types, aliases and
    // functions.
    scan::collect(candidates, name_space, content, 2, 5);
    scan::collect(candidates, class_decl, content, 3, 9);
    scan::collect(candidates, enum_decl, content, 2, 8);
    scan::collect(candidates, using_alias, content, 2, 7);
    // The name has to follow whitespace or the line start directly: "int run(" gives run, while
    // "void Foo::bar(" does not match because of the qualifier.
    scan::collect(candidates, function, content, 3, 7, kCppIgnoredFunctions);
    return pick_ranked_name(candidates, {});
}

}  // namespace vornalith::langnaming

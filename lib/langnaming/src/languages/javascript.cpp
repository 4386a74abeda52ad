// JavaScript and TypeScript: a build-tool configuration's name, a React component, CommonJS exports
// or the module's exports and declarations.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

// Plain, case-sensitive substrings, so one occurrence anywhere in the text is enough. A hit does
// not name anything; it just opens the search for a component.
constexpr std::string_view kJavascriptReactMarkers[] = {"React",   "jsx",        "useState", "useEffect",
                                                        "className=", "onClick=", "useRef",   "useCallback",
                                                        "useMemo", "useContext"};
constexpr std::string_view kTypescriptReactMarkers[] = {"React",      "JSX",    "useState",    ": React.FC", ": FC<",
                                                        "className=", "useRef", "useCallback", "useMemo"};

// Exports are listed ahead of unexported declarations. In the "as" pattern the greedy part runs to
// the last alias in the braces: "export { a as First, b as Second }" captures Second. Names need
// at least two characters.
constexpr std::string_view kJavascriptExportPatterns[] = {
    R"((?m)^export\s+(?:default\s+)?(?:abstract\s+)?class\s+([A-Z]\w+))",
    R"((?m)^export\s+(?:default\s+)?(?:async\s+)?function\s+([a-zA-Z_]\w+))",
    R"((?m)^export\s*\{[^}]*\bas\s+([A-Z]\w+))",
    R"((?m)^export\s+(?:default\s+)?(?:const|let|var)\s+([a-zA-Z_$]\w+))",
    R"((?m)^export\s+default\s+([A-Z]\w+)\s*;?\s*$)",
    R"((?m)^export\s+default\s+(\w+)\s*\()",
    R"((?m)^class\s+([A-Z]\w+))",
    R"((?m)^(?:async\s+)?function\s+([a-zA-Z_]\w+))",
    R"((?m)^const\s+([a-zA-Z_$]\w+)\s*=)",
};

// Adds interfaces, types, enums and namespaces to the JavaScript forms. The const pattern also
// accepts a type annotation in place of the equals sign, as in "const limit: number".
constexpr std::string_view kTypescriptDeclarationPatterns[] = {
    R"((?m)^export\s+(?:default\s+)?(?:abstract\s+)?class\s+([A-Z]\w+))",
    R"((?m)^export\s+(?:default\s+)?(?:async\s+)?function\s+([a-zA-Z_]\w+))",
    R"((?m)^export\s+(?:interface|type)\s+([A-Z]\w+))",
    R"((?m)^export\s+(?:default\s+)?enum\s+([A-Z]\w+))",
    R"((?m)^export\s*\{[^}]*\bas\s+([A-Z]\w+))",
    R"((?m)^export\s+(?:default\s+)?(?:const|let|var)\s+([a-zA-Z_$]\w+))",
    R"((?m)^export\s+default\s+([A-Z]\w+)\s*;?\s*$)",
    R"((?m)^(?:declare\s+)?(?:abstract\s+)?class\s+([A-Z]\w+))",
    R"((?m)^(?:declare\s+)?interface\s+([A-Z]\w+))",
    R"((?m)^(?:declare\s+)?type\s+([A-Z]\w+))",
    R"((?m)^(?:declare\s+)?enum\s+([A-Z]\w+))",
    R"((?m)^(?:declare\s+)?(?:export\s+)?namespace\s+([A-Z]\w+))",
    R"((?m)^(?:async\s+)?function\s+([a-zA-Z_]\w+))",
    R"((?m)^const\s+([a-zA-Z_$]\w+)\s*(?::\s*\w|=))",
};

// Takes the array by reference so that N is deduced, and marker tables of different lengths can be
// passed without a separate size.
template <std::size_t N>
bool has_marker(std::string_view content, const std::string_view (&markers)[N]) {
    for (std::string_view m : markers) {
        if (content.find(m) != std::string_view::npos) return true;
    }
    return false;
}

// An opening tag whose name starts with a capital and has two characters or more: <Button ...>.
bool has_jsx_component_tag(std::string_view content) {
    static const Regex tag = Regex::must(R"(<[A-Z][a-zA-Z0-9]+[\s/>])");
    return tag.is_match(content);
}

// Shared by the JavaScript and TypeScript paths; the static is compiled on the first call and
// reused afterwards.
const Regex& exported_component_function() {
    static const Regex re = Regex::must(R"((?m)^export\s+(?:default\s+)?function\s+([A-Z][a-zA-Z0-9]+))");
    return re;
}

// Recognises a configuration by a factory call at the line start or by two mentions of the listed
// keys, which may lie on different lines. One mention is not enough, since a word like "extends"
// is common in ordinary code. Without a name key the result is empty and the caller tries its next
// step.
RawName javascript_config_name(std::string_view content) {
    static const Regex factory = Regex::must(
        R"((?m)^(?:export\s+default\s+)?(?:define(?:Config|Plugin|Preset)|createConfig|makeConfig)\s*\()");
    static const Regex repeated_keys =
        Regex::must(R"((?s)\b(?:rules|extends|plugins|overrides)\b.*\b(?:rules|extends|plugins|overrides)\b)");
    static const Regex name_key = Regex::must(R"((?m)name\s*:\s*["']([^"']+)["'])");
    if (!factory.is_match(content) && !repeated_keys.is_match(content)) return std::nullopt;
    return scan::first_group(name_key, content);
}

// The marker or tag test comes first, because a capitalised function alone does not prove a
// component. An exported function is preferred to an arrow function: "const Card = (props) => ..."
// gives Card when no such function exists.
RawName javascript_component_name(std::string_view content) {
    static const Regex arrow = Regex::must(
        R"((?m)^(?:export\s+(?:default\s+)?)?const\s+([A-Z][a-zA-Z0-9]+)\s*=\s*(?:\([^)]*\)|[a-zA-Z_]\w*)\s*=>)");
    if (!has_marker(content, kJavascriptReactMarkers) && !has_jsx_component_tag(content)) return std::nullopt;
    if (auto name = scan::first_group(exported_component_function(), content)) return name;
    return scan::first_group(arrow, content);
}

// A class or function assigned to module.exports names the module directly. Otherwise the named
// exports are joined: "exports.parse" and "exports.render" give "parse-render", provided neither
// name is generic.
RawName commonjs_name(std::string_view content) {
    static const Regex default_export = Regex::must(R"((?m)^module\.exports\s*=)");
    static const Regex exported_declaration =
        Regex::must(R"((?m)module\.exports\s*=\s*(?:class|function)\s+([A-Za-z_]\w+))");
    static const Regex named_export = Regex::must(R"((?m)^exports\.([a-zA-Z_]\w+)\s*=)");
    if (default_export.is_match(content)) {
        if (auto name = scan::first_group(exported_declaration, content)) return name;
    }
    std::string joined;
    scan::each_match(named_export, content, 4, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        if (is_generic_name(name)) return;
        if (!joined.empty()) joined += '-';
        joined += name;
    });
    // Text without CommonJS exports ends here, and name_from_javascript goes on to its table of
    // patterns.
    if (joined.empty()) return std::nullopt;
    return joined;
}

}  // namespace

// Goes from the most specific reading to the most general. Configurations must come before the
// table, whose patterns would otherwise take a name from some helper constant declared in them.
RawName name_from_javascript(std::string_view content) {
    if (auto name = javascript_config_name(content)) return name;
    if (auto name = javascript_component_name(content)) return name;
    if (auto name = commonjs_name(content)) return name;
    return first_capture_name(content, kJavascriptExportPatterns);
}

RawName name_from_typescript(std::string_view content) {
    // Accepts an optional component type between name and equals sign: "const Card:
    // React.FC<Props> = (props) =>" gives Card.
    static const Regex arrow = Regex::must(
        R"((?m)^(?:export\s+(?:default\s+)?)?const\s+([A-Z][a-zA-Z0-9]+)\s*(?::\s*React\.FC|:\s*FC)?(?:<[^>]*>)?\s*=\s*(?:\([^)]*\)|[a-zA-Z_]\w*)\s*=>)");
    // Markers without a matching component do not end the search; the declaration table below is
    // still tried. Unlike the JavaScript path, there is no configuration or CommonJS step.
    if (has_marker(content, kTypescriptReactMarkers) || has_jsx_component_tag(content)) {
        if (auto name = scan::first_group(exported_component_function(), content)) return name;
        if (auto name = scan::first_group(arrow, content)) return name;
    }
    return first_capture_name(content, kTypescriptDeclarationPatterns);
}

}  // namespace vornalith::langnaming

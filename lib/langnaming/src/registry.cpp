/*
 * Decides how a name is drawn from each supported language and which extension its files get.
 * build_registry ties a language name to a profile whose strategy is either an extractor function
 * or a table of regular expressions; Swift, Objective-C, Objective-C++ and Dart use tables.
 * profile_for_language finds the profile, and name_from_pattern_table runs a table: it gathers
 * weighted candidates row by row and leaves the choice to rank_candidates.
 */
#include "registry.h"

#include <array>

#include "text/regex.h"

namespace vornalith::langnaming {

namespace {

// A row holds a pattern, its capture group and its weight. A type after @main may match the second
// row too, but it also enters with 10 rather than 9 and so beats the other types in the text.
constexpr std::array<NamePattern, 4> kSwiftNamePatterns = {{
    {R"((?m)@main\s+(?:(?:public|internal|private)\s+)?(?:struct|class|enum)\s+([A-Z][a-zA-Z0-9_]*))", 1, 10},
    {R"((?m)^[ \t]*(?:(?:public|private|internal|open|final)\s+)?(?:class|struct|enum|protocol|actor)\s+([A-Z][a-zA-Z0-9_]*))", 1, 9},
    {R"((?m)^[ \t]*(?:(?:public|private|internal|open|override|static|class)\s+)*func\s+([a-zA-Z_][a-zA-Z0-9_]*))", 1, 7},
    {R"((?m)^extension\s+([A-Z][a-zA-Z0-9_]*))", 1, 6},
}};

// Framework callbacks and protocol members that recur from file to file, so a func match on them
// would tell little about the content.
constexpr std::array<std::string_view, 8> kSwiftIgnoredNames = {
    "body", "viewDidLoad", "viewWillAppear", "viewDidAppear", "encode", "decode", "hash", "description",
};

// An interface and an implementation weigh the same, so row order settles the tie: @interface Bar
// wins over an @implementation Foo higher up in the text.
constexpr std::array<NamePattern, 4> kObjectiveCNamePatterns = {{
    {R"((?m)^@interface\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^@implementation\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^@protocol\s+([A-Z]\w+))", 1, 8},
    {R"((?m)^[-+]\s*\([^)]+\)\s*([a-zA-Z_]\w*))", 1, 7},
}};

// A namespace weighs least, so it gives the name only when no type or method row yields a usable
// one.
constexpr std::array<NamePattern, 6> kObjectiveCppNamePatterns = {{
    {R"((?m)^@interface\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^@implementation\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^(?:template\s*<[^>]*>\s*)?class\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^@protocol\s+([A-Z]\w+))", 1, 8},
    {R"((?m)^[-+]\s*\([^)]+\)\s*([a-zA-Z_]\w*))", 1, 7},
    {R"((?m)^namespace\s+([a-zA-Z_]\w*))", 1, 5},
}};

// The function row wants a one-word return type at the very start of a line: int add( gives add,
// while an indented method gives nothing. The const and final rows need a type as well, so const
// int kMax = 5 matches and const kMax = 5 does not.
constexpr std::array<NamePattern, 9> kDartNamePatterns = {{
    {R"((?m)^(?:abstract\s+)?class\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^mixin\s+([A-Z]\w+))", 1, 9},
    {R"((?m)^extension\s+([A-Z]\w+))", 1, 8},
    {R"((?m)^enum\s+([A-Z]\w+))", 1, 8},
    {R"((?m)^(?:Future|Stream|void|int|double|String|bool|dynamic|List|Map|Set|\w+)\s+([a-zA-Z_]\w*)\s*\()", 1, 7},
    {R"((?m)^library\s+([a-zA-Z_][\w.]+)\s*;)", 1, 5},
    {R"((?m)^part\s+of\s+([a-zA-Z_][\w.]+)\s*;)", 1, 5},
    {R"((?m)^const\s+\w+\s+([a-zA-Z_]\w+)\s*=)", 1, 4},
    {R"((?m)^final\s+\w+\s+([a-zA-Z_]\w+)\s*=)", 1, 4},
}};

NamingRegistry build_registry() {
    const NamingProfile profiles[] = {
        {"csv", "csv", &name_from_csv_header},
        {"json", "json", &name_from_json_text},
        {"jsonl", "jsonl", &name_from_jsonl},
        {"yaml", "yaml", &name_from_yaml},
        {"toml", "toml", &name_from_toml},
        {"xml", "xml", &name_from_markup},
        {"html", "html", &name_from_html},
        {"svelte", "svelte", &name_from_markup},
        {"vue", "vue", &name_from_markup},
        {"angular", "angular", &name_from_markup},
        {"markdown", "md", &name_from_markdown},
        {"javascript", "js", &name_from_javascript},
        {"typescript", "ts", &name_from_typescript},
        {"python", "py", &name_from_python},
        {"rust", "rs", &name_from_rust},
        {"java", "java", &name_from_java},
        {"kotlin", "kt", &name_from_kotlin},
        {"scala", "scala", &name_from_scala},
        {"go", "go", &name_from_go},
        {"c", "c", &name_from_c},
        {"cpp", "cpp", &name_from_cpp},
        {"csharp", "cs", &name_from_csharp},
        {"swift", "swift", PatternTable{kSwiftNamePatterns, kSwiftIgnoredNames}},
        {"objectivec", "m", PatternTable{kObjectiveCNamePatterns, {}}},
        {"objectivecpp", "mm", PatternTable{kObjectiveCppNamePatterns, {}}},
        {"ruby", "rb", &name_from_ruby},
        {"php", "php", &name_from_php},
        {"dart", "dart", PatternTable{kDartNamePatterns, {}}},
        {"shell", "sh", &name_from_shell},
        {"cmd", "bat", &name_from_cmd},
        {"dockerfile", "dockerfile", &name_from_dockerfile},
        {"email", "txt", &prose_extractor},
        {"sql", "sql", &name_from_sql},
        {"css", "css", &name_from_css},
        {"sass", "sass", &name_from_stylesheet},
        {"scss", "scss", &name_from_stylesheet},
        {"perl", "pl", &name_from_perl},
        {"clojure", "clj", &name_from_clojure},
        {"jinja", "j2", &name_from_jinja},
        {"powershell", "ps1", &name_from_powershell},
        {"prompt", "txt", &prose_extractor},
        {"nginx", "conf", &name_from_nginx},
        {"text", "txt", &prose_extractor},
    };
    NamingRegistry registry;
    // The keys view string literals, so they outlive the local array. emplace keeps the first
    // entry if a language is listed twice.
    for (const auto& profile : profiles) registry.emplace(profile.language, profile);
    return registry;
}

}  // namespace

const NamingRegistry& naming_registry() {
    // Built once, on first use, even with several threads, and kept until the program ends, so
    // references to its profiles stay valid.
    static const NamingRegistry registry = build_registry();
    return registry;
}

const NamingProfile& default_naming_profile() {
    // The language is "text" here too, which sends unknown languages down the prose path in
    // suggest_name_for_content.
    static const NamingProfile profile{"text", "txt", &prose_extractor};
    return profile;
}

const NamingProfile& profile_for_language(std::string_view language) {
    const auto& registry = naming_registry();
    auto it = registry.find(language);
    return it == registry.end() ? default_naming_profile() : it->second;
}

RawName name_from_pattern_table(const PatternTable& table, std::string_view capped) {
    std::vector<NameCandidate> candidates;
    for (const NamePattern& row : table.patterns) {
        auto regex = text::Regex::compile(row.pattern);
        if (!regex) continue;
        regex->for_each(
            capped,
            [&](const text::Captures& m) {
                auto name = m.get(row.group);
                // Returning true moves on to the next match; a rejected name still uses up one of
                // the three.
                if (!name || name->empty() || is_generic_name(*name)) return true;
                if (std::find(table.ignore.begin(), table.ignore.end(), *name) != table.ignore.end()) return true;
                candidates.push_back({std::string(*name), row.weight});
                return true;
            },
            3);
    }
    return rank_candidates(candidates);
}

}  // namespace vornalith::langnaming

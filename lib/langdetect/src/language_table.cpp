/*
 * Holds the table of known languages and the lookups of their ids. Each row of kRows gives a
 * language's id, families, file-name clues, interpreter patterns and optional detector, mostly as
 * views over the constant arrays above it. build_language_table joins each row with the vocabulary
 * of the same index, once, on the first call. known_language_ids copies the ids out in row order,
 * and canonical_language_id checks an id against them, answering "text" for an unknown one. Row
 * order matters, as a file-name lookup takes the first row that fits.
 */
#include "langdetect/language_table.h"

#include <algorithm>

#include "langdetect/detectors.h"
#include "langdetect/langdetect.h"

namespace vornalith::langdetect {

namespace {

using F = LanguageFamily;
using Names = std::span<const std::string_view>;
using Families = std::span<const LanguageFamily>;

// The span only points at the array, so the array must outlive the table, as the namespace-scope
// constants below do. N is deduced, so a list can grow without a length to update.
template <class T, std::size_t N>
constexpr std::span<const T> list(const T (&a)[N]) {
    return {a, N};
}

constexpr F kCode[] = {F::Code};
// A language under several families stays in play when any one of them is a candidate: with Data
// alone, css is still considered while cpp, under Code, is not.
constexpr F kCodeConfigData[] = {F::Code, F::Config, F::Data};
constexpr F kCodeConfig[] = {F::Code, F::Config};
constexpr F kData[] = {F::Data};
constexpr F kConfig[] = {F::Config};
constexpr F kProse[] = {F::Prose};
constexpr F kMarkup[] = {F::Markup};
constexpr F kShell[] = {F::Shell};
constexpr F kDataConfig[] = {F::Data, F::Config};
// Used for markdown, whose text can look like prose, code or data depending on what it holds, so
// the choice of families does not rule it out.
constexpr F kEverything[] = {F::Markup, F::Prose, F::Code, F::Data, F::Config, F::Shell};

// Extensions keep their leading dot, because the file-name lookup drops the first character of an
// entry before comparing. It lower-cases the file name but not these entries, so an upper-case
// letter here would never match; the same holds for the exact names.
constexpr std::string_view kCExt[] = {".c", ".h"};
constexpr std::string_view kClojureExt[] = {".clj", ".cljs", ".cljc", ".edn"};
constexpr std::string_view kClojureNames[] = {"deps.edn"};
constexpr std::string_view kCppExt[] = {".cpp", ".cxx", ".cc", ".hpp", ".hxx", ".hh"};
constexpr std::string_view kCsharpExt[] = {".cs"};
constexpr std::string_view kCssExt[] = {".css", ".less"};
constexpr std::string_view kCsvExt[] = {".csv", ".tsv"};
constexpr std::string_view kDartExt[] = {".dart"};
constexpr std::string_view kDockerfileExt[] = {".dockerfile"};
constexpr std::string_view kDockerfileNames[] = {"dockerfile"};
// Covers a variant with one suffix, such as "Dockerfile.dev". Patterns are tried before
// extensions, so "Dockerfile.py" is a dockerfile and not Python.
constexpr std::string_view kDockerfilePatterns[] = {R"((?i)^dockerfile(\.[a-z0-9_-]+)?$)"};
constexpr std::string_view kEmailExt[] = {".eml", ".mbox"};
constexpr std::string_view kGoExt[] = {".go"};
// Neither ".mod" nor ".sum" is a listed extension, so these files are recognized by their full
// names.
constexpr std::string_view kGoNames[] = {"go.mod", "go.sum"};
constexpr std::string_view kHtmlExt[] = {".html", ".htm", ".xhtml"};
constexpr std::string_view kJavaExt[] = {".java"};
constexpr std::string_view kJavascriptExt[] = {".js", ".mjs", ".cjs", ".jsx"};
// The word boundaries let the name stand anywhere in an interpreter line: "/usr/bin/env node"
// matches, "nodemon" does not.
constexpr std::string_view kJavascriptShebang[] = {R"(\bnode(js)?\b)"};
constexpr std::string_view kJinjaExt[] = {".j2", ".jinja", ".jinja2"};
constexpr std::string_view kJsonlExt[] = {".jsonl", ".ndjson"};
constexpr std::string_view kJsonExt[] = {".json", ".jsonc", ".json5", ".geojson", ".webmanifest", ".har", ".arb"};
constexpr std::string_view kJsonNames[] = {".prettierrc"};
constexpr std::string_view kKotlinExt[] = {".kt", ".kts"};
constexpr std::string_view kMarkdownExt[] = {".md", ".markdown", ".mdx"};
// No extension list has ".conf", so a name such as "nginx-prod.conf" is recognized here and
// "app.conf" gets no language from its name. The pattern can stay lower case because the name is
// lower-cased first.
constexpr std::string_view kNginxPatterns[] = {R"(^nginx.*\.conf$)"};
constexpr std::string_view kObjectivecExt[] = {".m"};
constexpr std::string_view kObjectivecppExt[] = {".mm"};
constexpr std::string_view kPerlExt[] = {".pl", ".pm", ".perl", ".pod", ".t"};
constexpr std::string_view kPerlShebang[] = {R"(\bperl\b)"};
constexpr std::string_view kPhpExt[] = {".php", ".php3", ".php4", ".php5", ".php7", ".phtml"};
constexpr std::string_view kPhpShebang[] = {R"(\bphp\b)"};
constexpr std::string_view kPowershellExt[] = {".ps1", ".psd1", ".psm1"};
constexpr std::string_view kPythonExt[] = {".py", ".pyi", ".pyw"};
// One version character is enough for "python3.11" too, since the dot after the 3 is a word
// boundary.
constexpr std::string_view kPythonShebang[] = {R"(\bpython[23w]?\b)"};
constexpr std::string_view kRubyExt[] = {".rb"};
constexpr std::string_view kRubyNames[] = {"gemfile", "rakefile"};
constexpr std::string_view kRubyShebang[] = {R"(\bruby\b)"};
constexpr std::string_view kRustExt[] = {".rs"};
constexpr std::string_view kSassExt[] = {".sass"};
constexpr std::string_view kScalaExt[] = {".scala", ".sc", ".sbt"};
constexpr std::string_view kScssExt[] = {".scss"};
constexpr std::string_view kShellExt[] = {".sh", ".bash", ".zsh", ".fish", ".ksh"};
// The table has no row for make, so makefiles resolve to shell.
constexpr std::string_view kShellNames[] = {"makefile", "gnumakefile", ".bashrc", ".bash_profile",
                                            ".bash_aliases", ".zshrc", ".zprofile", ".profile"};
// Matches sh, bash, zsh, ksh and fish. The leading boundary keeps out longer names that end in
// "sh", such as "pwsh".
constexpr std::string_view kShellShebang[] = {R"(\b(ba|z|k|fi)?sh\b)"};
constexpr std::string_view kCmdExt[] = {".bat", ".cmd"};
constexpr std::string_view kCmdNames[] = {"autoexec.bat"};
constexpr std::string_view kSqlExt[] = {".sql"};
constexpr std::string_view kSvelteExt[] = {".svelte"};
constexpr std::string_view kSwiftExt[] = {".swift"};
// Extensions of formats without a row of their own, such as ".ini" and ".lua", resolve to text.
// ".bat" and ".cmd" also belong to cmd, whose earlier row wins the lookup.
constexpr std::string_view kTextExt[] = {".ini", ".cfg", ".env", ".bat", ".cmd", ".lua"};
// A name whose only dot leads it has no extension for the file-name lookup, so dotfiles such as
// ".env" must be listed whole; the ".env" extension above serves names like "prod.env".
constexpr std::string_view kTextNames[] = {".gitignore", ".gitattributes", ".env",      ".env.local",
                                           ".npmrc",     ".eslintignore",  ".prettierignore", ".dockerignore",
                                           ".gitkeep",   "jenkinsfile",    "vagrantfile"};
constexpr std::string_view kTomlExt[] = {".toml"};
// ".lock" is not a listed extension, so "Cargo.lock" depends on its exact name.
constexpr std::string_view kTomlNames[] = {"cargo.toml", "cargo.lock"};
constexpr std::string_view kTypescriptExt[] = {".ts", ".tsx", ".mts", ".cts"};
constexpr std::string_view kTypescriptShebang[] = {R"(\bdeno\b)"};
constexpr std::string_view kVueExt[] = {".vue"};
constexpr std::string_view kXmlExt[] = {".xml",  ".svg",  ".plist", ".xsl",    ".xslt",   ".xsd",    ".wsdl",
                                        ".rss",  ".atom", ".xaml",  ".csproj", ".fsproj", ".vcxproj"};
constexpr std::string_view kYamlExt[] = {".yaml", ".yml"};
constexpr std::string_view kYamlNames[] = {".editorconfig"};

// One language as written in the table below, without its vocabulary, which build_language_table
// adds by index. The views own nothing and refer to constants that last as long as the program.
struct Row {
    std::string_view id;
    Families families;
    Names extensions;
    Names file_names;
    Names file_name_patterns;
    Names interpreter_patterns;
    // Empty, written {} in the rows, for a language that has no detector.
    std::optional<DetectorSlot> detector;
};

constexpr Names none{};

// A row's position is its key into vocabularies(), so inserting, removing or moving a row needs
// the same change there, or languages get each other's vocabulary. More rows than kLanguageCount
// do not compile; fewer leave rows with empty ids at the end.
const Row kRows[kLanguageCount] = {
    {"angular", list(kCode), none, none, none, none, {}},
    {"c", list(kCode), list(kCExt), none, none, none, {}},
    {"clojure", list(kCode), list(kClojureExt), list(kClojureNames), none, none, {}},
    {"cpp", list(kCode), list(kCppExt), none, none, none, {}},
    {"csharp", list(kCode), list(kCsharpExt), none, none, none, {}},
    {"css", list(kCodeConfigData), list(kCssExt), none, none, none, {}},
    {"csv", list(kData), list(kCsvExt), none, none, none, DetectorSlot{looks_like_csv, 70}},
    {"dart", list(kCode), list(kDartExt), none, none, none, {}},
    {"dockerfile", list(kConfig), list(kDockerfileExt), list(kDockerfileNames), list(kDockerfilePatterns), none,
     DetectorSlot{looks_like_dockerfile, 60}},
    {"email", list(kProse), list(kEmailExt), none, none, none, {}},
    {"go", list(kCode), list(kGoExt), list(kGoNames), none, none, {}},
    {"html", list(kMarkup), list(kHtmlExt), none, none, none, DetectorSlot{looks_like_html, 40}},
    {"java", list(kCode), list(kJavaExt), none, none, none, {}},
    {"javascript", list(kCodeConfigData), list(kJavascriptExt), none, none, list(kJavascriptShebang), {}},
    {"jinja", list(kMarkup), list(kJinjaExt), none, none, none, {}},
    {"jsonl", list(kData), list(kJsonlExt), none, none, none, DetectorSlot{looks_like_jsonl, 4}},
    {"json", list(kData), list(kJsonExt), list(kJsonNames), none, none, DetectorSlot{looks_like_json, 5}},
    {"kotlin", list(kCodeConfig), list(kKotlinExt), none, none, none, {}},
    {"markdown", list(kEverything), list(kMarkdownExt), none, none, none, DetectorSlot{looks_like_markdown, 80}},
    {"nginx", list(kConfig), none, none, list(kNginxPatterns), none, {}},
    {"objectivec", list(kCode), list(kObjectivecExt), none, none, none, {}},
    {"objectivecpp", list(kCode), list(kObjectivecppExt), none, none, none, {}},
    {"perl", list(kCode), list(kPerlExt), none, none, list(kPerlShebang), {}},
    {"php", list(kCode), list(kPhpExt), none, none, list(kPhpShebang), DetectorSlot{looks_like_php, 10}},
    {"powershell", list(kShell), list(kPowershellExt), none, none, none, {}},
    {"prompt", list(kProse), none, none, none, none, DetectorSlot{looks_like_prompt, 115}},
    {"python", list(kCodeConfig), list(kPythonExt), none, none, list(kPythonShebang), {}},
    {"ruby", list(kCodeConfig), list(kRubyExt), list(kRubyNames), none, list(kRubyShebang), {}},
    {"rust", list(kCode), list(kRustExt), none, none, none, {}},
    // The indented syntax's "property: value" lines can make a style sheet look like data alone.
    {"sass", list(kCode), list(kSassExt), none, none, none, DetectorSlot{looks_like_sass, 91, list(kData)}},
    {"scala", list(kCode), list(kScalaExt), none, none, none, {}},
    {"scss", list(kCode), list(kScssExt), none, none, none, DetectorSlot{looks_like_scss, 90}},
    {"shell", list(kShell), list(kShellExt), list(kShellNames), none, list(kShellShebang), {}},
    {"cmd", list(kShell), list(kCmdExt), list(kCmdNames), none, none, {}},
    {"sql", list(kCode), list(kSqlExt), none, none, none, DetectorSlot{looks_like_sql, 110}},
    {"svelte", list(kMarkup), list(kSvelteExt), none, none, none, DetectorSlot{looks_like_svelte, 20}},
    {"swift", list(kCode), list(kSwiftExt), none, none, none, {}},
    {"text", list(kProse), list(kTextExt), list(kTextNames), none, none, {}},
    {"toml", list(kDataConfig), list(kTomlExt), list(kTomlNames), none, none, DetectorSlot{looks_like_toml, 100}},
    {"typescript", list(kCodeConfigData), list(kTypescriptExt), none, none, list(kTypescriptShebang), {}},
    {"vue", list(kMarkup), list(kVueExt), none, none, none, DetectorSlot{looks_like_vue, 30}},
    {"xml", list(kMarkup), list(kXmlExt), none, none, none, DetectorSlot{looks_like_xml, 50}},
    {"yaml", list(kDataConfig), list(kYamlExt), list(kYamlNames), none, none, DetectorSlot{looks_like_yaml, 120}},
};

}  // namespace

// The array is built on the first call and shared from then on, so references and views into it
// stay valid for later callers.
const std::array<LanguageDef, kLanguageCount>& build_language_table() {
    static const std::array<LanguageDef, kLanguageCount> table = [] {
        std::array<LanguageDef, kLanguageCount> t{};
        const auto& vocab = vocabularies();
        for (std::size_t i = 0; i < kLanguageCount; ++i) {
            const Row& r = kRows[i];
            // The values are positional and must follow the field order of LanguageDef, which
            // differs from that of Row: families come second there and sixth here.
            t[i] = LanguageDef{r.id,     r.extensions, r.file_names, r.file_name_patterns, r.interpreter_patterns,
                               r.families, vocab[i],    r.detector};
        }
        return t;
    }();
    return table;
}

const std::vector<std::string>& known_language_ids() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        // Copies each id into an owned string, in table order.
        for (const auto& def : build_language_table()) out.emplace_back(def.id);
        return out;
    }();
    return ids;
}

// The comparison is exact and case-sensitive: "python" comes back unchanged, while "Python" is not
// in the list and becomes "text". Callers therefore get a known id for any input and need no error
// path.
std::string canonical_language_id(std::string_view id) {
    const auto& ids = known_language_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end() ? std::string(id) : std::string("text");
}

}  // namespace vornalith::langdetect

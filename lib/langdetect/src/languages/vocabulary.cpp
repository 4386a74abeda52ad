// Scoring vocabulary of every language, in table order: keywords and builtins (looked up among the
// identifier tokens of a text) and the strong, medium and negative weighted patterns.
#include "langdetect/language_table.h"

namespace vornalith::langdetect {

namespace {

using W = WeightedPattern;

// Decorators and lifecycle hooks, spelled in lowercase; source writes them as @Component or
// ngOnInit, so a lookup has to fold case to find them.
constexpr std::string_view kAngularKeywords[] = {
    "@component", "@injectable", "@ngmodule", "@directive", "@pipe", "@input", "@output", "@viewchild",
    "@hostlistener", "@hostbinding", "ngoninit", "ngondestroy", "ngafterviewinit", "ngonchanges",
};
// Class names from Angular's HTTP, forms and router parts and from RxJS, in lowercase like the
// list above. `router` and `subject` are ordinary words too, so a hit on one of them proves
// little.
constexpr std::string_view kAngularBuiltins[] = {
    "httpclient", "formbuilder", "formgroup", "formcontrol", "activatedroute", "router", "observable",
    "subject", "behaviorsubject", "eventemitter", "changedetectorref", "elementref", "templateref",
    "viewcontainerref",
};
// Template syntax stands beside the decorators, so a template without its class can be recognised
// as well: `*ngIf=` is a structural directive and `[(ngModel)]` a two-way binding. The star,
// brackets and parentheses are escaped to be taken as literal characters.
constexpr W kAngularStrong[] = {
    {R"re(@Component\s*\(\{)re", 5},
    {R"re(@Injectable\s*\()re", 5},
    {R"re(@NgModule\s*\()re", 5},
    {R"re(\*ngIf=)re", 5},
    {R"re(\*ngFor=)re", 5},
    {R"re(\[\(ngModel\)\])re", 5},
    {R"re(@Directive\s*\()re", 4},
    {R"re(@Pipe\s*\()re", 4},
};
// Member decorators, bindings and form classes weigh 3; `templateUrl:`, `styleUrls:` and ngOnInit
// weigh 2. In the form entry (?:...) groups the three endings without capturing, so `new
// FormArray` matches and plain `new Form` does not.
constexpr W kAngularMedium[] = {
    {R"re(@Input\s*\()re", 3},
    {R"re(@Output\s*\()re", 3},
    {R"re(@ViewChild\s*\()re", 3},
    {R"re(\(click\)=)re", 3},
    {R"re(\[class\.\w+\]=)re", 3},
    {R"re(\bnew\s+Form(?:Group|Control|Array)\b)re", 3},
    {R"re(\btemplateUrl\s*:)re", 2},
    {R"re(\bstyleUrls\s*:)re", 2},
    {R"re(\bngOnInit\b)re", 2},
};

// Words that C shares with C++, such as `static` and `const`, are in this list; what counts
// against C++ text is in kCNegative.
constexpr std::string_view kCKeywords[] = {
    "auto", "register", "restrict", "sizeof", "typedef", "union", "volatile", "extern", "inline", "struct",
    "enum", "unsigned", "signed", "static", "const", "goto",
};
constexpr std::string_view kCBuiltins[] = {
    "malloc", "calloc", "realloc", "free", "printf", "fprintf", "sprintf", "scanf", "sscanf", "memcpy",
    "memset", "memmove", "strlen", "strcpy", "strcat", "strcmp", "strncmp", "strtol", "fopen", "fclose",
    "fread", "fwrite", "fgets", "fputs", "atoi", "atof", "getchar", "putchar", "perror", "exit",
};
// A line may hit several entries: `#include <stdio.h>` matches the general #include (4) and the
// list of C headers (5), while `#include <vector>` matches only the general one. The \b before
// `printf` keeps `fprintf(` out, hence the separate entry for its relatives.
constexpr W kCStrong[] = {
    {R"re((?m)#include\s*[<"])re", 4},
    {R"re((?m)#define\s+\w+)re", 4},
    {R"re((?m)#(?:ifndef|ifdef)\s+\w+)re", 4},
    {R"re((?m)\bint\s+main\s*\()re", 4},
    {R"re(\bprintf\s*\()re", 4},
    {R"re(\b(malloc|calloc|realloc|free)\s*\()re", 4},
    {R"re((?m)#include\s*<(stdio|stdlib|string|stdint|stdbool|stddef|errno|signal|assert)\.h>)re", 5},
    {R"re(\btypedef\s+struct\b)re", 4},
    {R"re(\b(fprintf|sprintf|snprintf|fscanf)\s*\()re", 4},
    {R"re(extern\s+"C"\s*\{)re", 4},
    {R"re((?m)\btypedef\s+enum\b)re", 4},
};
constexpr W kCMedium[] = {
    {R"re((?m)\bvoid\s+\w+\s*\()re", 2},
    {R"re(\bsizeof\s*\()re", 2},
    {R"re(\btypedef\s+)re", 2},
    {R"re((?m)\bstruct\s+\w+\s*\{)re", 3},
    {R"re(\bNULL\b)re", 3},
    {R"re(->\w+)re", 2},
    {R"re(\bvoid\s*\*)re", 2},
    {R"re(\b(unsigned|signed)\s+(int|char|long|short)\b)re", 2},
    {R"re((?m)#pragma\s+once\b)re", 3},
    {R"re(__cplusplus)re", 2},
    {R"re((?m)^#endif\b)re", 2},
};
// The entries for `std::`, `template <`, `cout <<` and `cin >>` repeat regexes of kCppStrong with
// a minus: `std::string` is 5 for C++ and -5 for C. They are needed because C++ code also matches
// C's entries for #include and `->`. A change to one of these patterns belongs in both lists.
constexpr W kCNegative[] = {
    {R"re(\bstd::\w+)re", -5},
    {R"re((?m)\btemplate\s*<)re", -5},
    {R"re((?m)\bnamespace\s+\w+)re", -5},
    {R"re(\bclass\s+\w+\s*[:\{])re", -4},
    {R"re(\bcout\s*<<)re", -5},
    {R"re(\bcin\s*>>)re", -5},
};

// `let`, `fn`, `when` and `loop` are words of other languages too; the patterns below add the
// opening parenthesis that makes them Clojure.
constexpr std::string_view kClojureKeywords[] = {
    "defn", "defmacro", "defonce", "defprotocol", "defstruct", "defmulti", "defmethod", "deftype",
    "defrecord", "ns", "require", "recur", "binding", "doseq", "dotimes", "cond", "when", "if-let",
    "when-let", "loop", "fn", "let", "defproject", "deftest",
};
constexpr std::string_view kClojureBuiltins[] = {
    "conj", "assoc", "dissoc", "merge", "first", "rest", "seq", "vec", "map", "filter", "reduce", "range",
    "repeat", "cycle", "take", "drop", "partition", "sort", "reverse", "count", "into", "atom", "deref",
    "swap", "reset", "comp", "partial", "juxt",
};
// Each pattern takes in the opening parenthesis, which tells `(ns app.core` or `(require 'x` from
// the same words elsewhere. Only the `(ns` form must open its line; the others may stand inside
// another form.
constexpr W kClojureStrong[] = {
    {R"re((?m)^\s*\(ns\s+[\w.\-]+)re", 5},
    {R"re(\(defn\s+\w+)re", 5},
    {R"re(\(defproject\s+\w+)re", 5},
    {R"re(\(deftest\s+\w+)re", 5},
    {R"re(\(require\s+')re", 4},
    {R"re(\(:require\s+\[)re", 4},
    {R"re(\(defmacro\s+\w+)re", 5},
    {R"re(\(defrecord\s+\w+)re", 5},
    {R"re(\(defprotocol\s+\w+)re", 5},
};
// `\(def\s+` wants white space after `def`, so `(defn` is left to the strong list. The two
// threading arrows need an entry each, since `(-> ` wants its space right after the first `>`.
// `@\w+` (2) also hits decorators and CSS at-rules; for `@media` kClojureNegative has -5.
constexpr W kClojureMedium[] = {
    {R"re(\(def\s+\w+)re", 3},
    {R"re(\(let\s+\[)re", 3},
    {R"re(\(cond\s)re", 3},
    {R"re(\(assoc\s)re", 3},
    {R"re(\(-> )re", 3},
    {R"re(\(->> )re", 3},
    {R"re(\(import\s+')re", 3},
    {R"re([\s(]:\w[\w\-]*[\s)])re", 2},
    {R"re(#\()re", 2},
    {R"re(@\w+)re", 2},
    {R"re(\(defmulti\s+\w+)re", 3},
    {R"re(\(reduce\s+)re", 2},
};
// Looks of CSS, HTML, Rust and JavaScript. In the first entry [^}]* crosses line ends, so `.box {`
// with `color:` two lines below still matches. The `let` entry begins at the line's first word, so
// Clojure's own `(let [` is untouched.
constexpr W kClojureNegative[] = {
    {R"re((?m)[.#][\w\-]+\s*\{[^}]*(color|margin|padding|display)\s*:)re", -5},
    {R"re(@media\s*[\s(])re", -5},
    {R"re(<(div|span|p|a|form|input|table|tr|td|ul|li|h[1-6])\b)re", -5},
    {R"re((?m)^\s*(pub\s+)?(fn|struct|enum|mod|trait|impl|use)\s)re", -5},
    {R"re((?m)^\s*(const|let|var)\s+\w+\s*=)re", -5},
};

// Words that C++ shares with C in kCKeywords, such as `static` or `struct`, are left out here, so
// a hit speaks for C++ alone of the two.
constexpr std::string_view kCppKeywords[] = {
    "constexpr", "consteval", "constinit", "decltype", "noexcept", "nullptr", "template", "typename",
    "virtual", "override", "final", "explicit", "mutable", "namespace", "using", "concept", "requires",
    "co_await", "co_return", "co_yield", "static_cast", "dynamic_cast", "reinterpret_cast", "const_cast",
    "static_assert", "thread_local", "alignas", "alignof",
};
// `string`, `map`, `set` and `list` are names in many languages and are held here as bare words;
// kCppStrong is stricter and asks for `std::` or the header's #include.
constexpr std::string_view kCppBuiltins[] = {
    "cout", "cin", "cerr", "endl", "string", "vector", "map", "set", "deque", "list", "queue", "stack",
    "pair", "unique_ptr", "shared_ptr", "weak_ptr", "optional", "variant", "mutex", "future", "promise",
    "tuple", "array", "unordered_map", "unordered_set", "bitset",
};
// `std::move(` matches the general `std::` entry (5) and its own (4). The `requires` entry demands
// a constraint behind the word, as in `requires Sortable<T>`, `requires requires` or `requires (T
// a) {`, so prose and Java's `requires java.sql;` do not match. The bracket entry takes a lambda
// only if `{` or `->` follows its parameters, as in `[&](int x) {`.
constexpr W kCppStrong[] = {
    {R"re(\bstd::\w+)re", 5},
    {R"re(\bcout\s*<<)re", 5},
    {R"re(\bcin\s*>>)re", 5},
    {R"re((?m)#include\s*<(iostream|string|vector|map|set|algorithm|memory|functional|fstream|sstream|numeric|chrono|thread|mutex|atomic|cassert|cstdint)>)re", 5},
    {R"re(\busing\s+namespace\s+std\b)re", 5},
    {R"re((?m)\btemplate\s*<)re", 4},
    {R"re(\bnullptr\b)re", 4},
    {R"re(\b(unique_ptr|shared_ptr|weak_ptr)<)re", 4},
    {R"re(\b(static_cast|reinterpret_cast|dynamic_cast|const_cast)\s*<)re", 4},
    {R"re(\[[\w&=, ]*\]\s*\([^)]*\)\s*(\{|->))re", 4},
    {R"re(\bstd::(move|forward)\s*\()re", 4},
    {R"re(\bconcept\s+\w+)re", 4},
    {R"re(\brequires\s+([\w:]+\s*<|requires\b)|\brequires\s*(\([^()\n]*\)\s*)?\{)re", 3},
    {R"re((?m)\bclass\s+\w+\s*:\s*(public|private|protected)\s+)re", 5},
    {R"re((?m)\bnamespace\s+\w+\s*\{)re", 4},
    {R"re((?m)#include\s*"[^"]*\.(hpp|hxx)")re", 4},
};
// `\w+::\w+` (2) matches a name such as `std::string` a second time, and the paths of Rust and
// Perl as well. `auto f(int x) ->` is the trailing return type; the arrow is needed, since `auto`
// before a plain call would not tell a declaration.
constexpr W kCppMedium[] = {
    {R"re((?m)\bclass\s+\w+\s*[:\{])re", 2},
    {R"re(\bconstexpr\b)re", 3},
    {R"re(\bvirtual\s+)re", 2},
    {R"re(\bnew\s+\w+)re", 2},
    {R"re(\bdelete\s+\w+)re", 2},
    {R"re(\w+::\w+)re", 2},
    {R"re(\bauto\s+\w+\s*\([^)]*\)\s*->)re", 3},
    {R"re(\b(consteval|constinit)\b)re", 3},
    {R"re(\benum\s+class\s+\w+)re", 3},
    {R"re(\bfor\s*\(\s*(const\s+)?auto\s*&?\s+\w+\s*:)re", 3},
    {R"re(\bcatch\s*\(\s*(const\s+)?std::)re", 3},
    {R"re((?m)^#endif\b)re", 2},
    {R"re((?m)#pragma\s+once\b)re", 2},
    {R"re(\b(override|final)\b)re", 2},
};

// Contextual words such as `get`, `value`, `on` and `by` are listed along with the reserved ones,
// so ordinary prose can hit some entries.
constexpr std::string_view kCsharpKeywords[] = {
    "namespace", "using", "partial", "sealed", "virtual", "override", "abstract", "delegate", "event",
    "async", "await", "ref", "out", "params", "readonly", "volatile", "extern", "unsafe", "fixed", "checked",
    "unchecked", "lock", "stackalloc", "sizeof", "typeof", "nameof", "dynamic", "is", "var", "record", "init",
    "required", "get", "set", "value", "add", "remove", "global", "where", "select", "orderby", "descending",
    "ascending", "join", "group", "into", "equals", "on", "by", "let",
};
constexpr std::string_view kCsharpBuiltins[] = {
    "console", "task", "ienumerable", "ilist", "idictionary", "iqueryable", "iobservable", "icollection",
    "icomparable", "idisposable", "stringbuilder", "datetime", "timespan", "guid", "convert", "activator",
    "attribute",
};
// `using System` must run on to a semicolon, with dotted names allowed between, so `using
// System.Linq;` matches. `{ get; set; }` may be spread over lines, since \s* crosses line ends,
// and it matches the accessor entry of kCsharpMedium (3) too.
constexpr W kCsharpStrong[] = {
    {R"re((?m)^\s*using\s+System(\.\w+)*\s*;)re", 5},
    {R"re(\bstatic\s+void\s+Main\s*\()re", 5},
    {R"re(\bConsole\.(Write|WriteLine|ReadLine)\s*\()re", 5},
    {R"re(\basync\s+Task\b)re", 4},
    {R"re(\bLINQ|\.Select\(|\.Where\(|\.OrderBy\()re", 4},
    {R"re((?m)^\s*\[(HttpGet|HttpPost|HttpPut|HttpDelete|Route|Authorize|ApiController|Serializable)\b)re", 4},
    {R"re(\{\s*get;\s*set;\s*\})re", 4},
    {R"re((?m)^\s*#region\b)re", 4},
};
constexpr W kCsharpMedium[] = {
    {R"re((?m)^\s*namespace\s+\w+(\.\w+)*)re", 3},
    {R"re((?m)\bpublic\s+(class|struct|interface|enum)\s+\w+)re", 2},
    {R"re(\bvar\s+\w+\s*=\s*new\s+)re", 2},
    {R"re(\bstring\.\w+)re", 2},
    {R"re(\b(IEnumerable|IList|IDictionary|IQueryable)<)re", 3},
    {R"re((?m)\b(get|set)\s*[;\{])re", 3},
    {R"re(\bnameof\s*\()re", 3},
    {R"re(\byield\s+return\b)re", 3},
    {R"re(\?\?\s)re", 2},
    {R"re(\?\.\w+)re", 2},
};
// The first two entries are Rust's, the last two Go's. `:=` before white space is -4 here and 3 in
// kGoMedium, so the same line works both ways.
constexpr W kCsharpNegative[] = {
    {R"re(\bprintln!\s*\()re", -5},
    {R"re((?m)^\s*(pub\s+)?(fn|mod|trait|impl)\s)re", -5},
    {R"re(:=\s)re", -4},
    {R"re((?m)^\s*func\s+\w+\s*\()re", -4},
};

// Names are held without the @ or ! that CSS writes before them; the patterns below include that
// sign.
constexpr std::string_view kCssKeywords[] = {
    "important", "media", "keyframes", "supports", "font-face", "charset", "namespace", "viewport",
    "counter-style", "property", "layer", "container",
};
// Pseudo-classes and pseudo-elements, held without their colons.
constexpr std::string_view kCssBuiltins[] = {
    "hover", "focus", "active", "visited", "before", "after", "first-child", "last-child", "nth-child",
    "placeholder", "selection", "root",
};
// The last entry is the broadest: a declaration on a line of its own, as in `gap: 4px;`. A
// TypeScript member, `name: string;`, has the same shape and is weighed at 4 in kTypescriptStrong
// too. `@media\s*[\s(]` takes `@media(` and also `@media screen`, where \s* gives the one space
// back to the class behind it.
constexpr W kCssStrong[] = {
    {R"re((?m)[.#][\w\-]+\s*\{)re", 4},
    {R"re((?m)@media\s*[\s(])re", 4},
    {R"re(@import\s+url\s*\()re", 4},
    {R"re(:root\s*\{)re", 4},
    {R"re(@keyframes\s+\w+)re", 5},
    {R"re(!important\s*;)re", 4},
    {R"re(@(tailwind|apply)\s)re", 4},
    {R"re((?m)^\s*(body|html|div|main|section|article|header|footer|nav|aside)\s*\{)re", 4},
    {R"re((?m)^\s*[\w-]+\s*:\s*[^;]+;\s*$)re", 4},
};
// `display: flex` matches two entries, 2 each: the one for the property and the one for its value.
// `color:` also matches inside `background-color:`, since a hyphen ends a word for \b. `var(--`
// and `@font-face {` are the two entries at 3.
constexpr W kCssMedium[] = {
    {R"re(\bbackground\s*:)re", 2},
    {R"re(\bcolor\s*:)re", 2},
    {R"re(\bmargin\s*:)re", 2},
    {R"re(\bpadding\s*:)re", 2},
    {R"re(\bdisplay\s*:)re", 2},
    {R"re(:(hover|focus|active|first-child)\b)re", 2},
    {R"re(var\(--)re", 3},
    {R"re((display:\s*flex|display:\s*grid))re", 2},
    {R"re(@font-face\s*\{)re", 3},
    {R"re(\b(width|height)\s*:)re", 2},
    {R"re(\b(position|z-index)\s*:)re", 2},
    {R"re(\d+(px|em|rem|vh|vw|%)\b)re", 2},
};
// Kotlin functions, access modifiers, Python methods and Clojure's `(defn` mark program code,
// which can hold lines that look like declarations. The starred group takes modifiers in whatever
// number and order, as in `private override fun draw`.
constexpr W kCssNegative[] = {
    {R"re((?m)^\s*(override\s+|internal\s+|private\s+)*fun\s+\w+)re", -5},
    {R"re((public|private|protected)\s+(class|void|static))re", -5},
    {R"re(def\s+\w+\(self)re", -5},
    {R"re(\(defn\s+)re", -5},
    // A component's element lines around a style block: the text is the component, not a style sheet.
    {R"re((?m)^\s*(</?(template|script)[\s>]|<style[\s>]))re", -5},
};

constexpr std::string_view kDartKeywords[] = {
    "var", "final", "late", "required", "covariant", "deferred", "factory", "external", "part", "library",
    "export", "on", "show", "hide", "sync", "async", "yield", "rethrow", "assert", "typedef", "mixin", "with",
    "extension", "abstract", "sealed", "base", "get", "set",
};
constexpr std::string_view kDartBuiltins[] = {
    "print", "int", "double", "bool", "string", "list", "map", "set", "future", "stream", "widget",
    "statefulwidget", "statelesswidget", "buildcontext", "scaffold", "appbar", "column", "row", "center",
    "container", "text", "edgeinsetsall", "sizedbox", "navigator", "materialapp", "themedata",
};
// The imports rest on the scheme inside the quotes, `package:` or `dart:`, because `import` and a
// quote alone would fit JavaScript too. `setState(() {` is matched with white space allowed
// between its signs.
constexpr W kDartStrong[] = {
    {R"re((?m)^\s*import\s+['"]package:)re", 5},
    {R"re(\bWidget\s+build\s*\()re", 5},
    {R"re(\b(StatelessWidget|StatefulWidget|State<\w+>)\b)re", 5},
    {R"re(\blate\s+(final\s+)?\w+\s+\w+)re", 4},
    {R"re(\brequired\s+this\.\w+)re", 4},
    {R"re((?m)^\s*import\s+['"]dart:)re", 5},
    {R"re(\bsetState\s*\(\s*\(\s*\)\s*\{)re", 5},
    {R"re((?m)^\s*(abstract\s+)?mixin\s+\w+)re", 4},
    {R"re((?m)^\s*factory\s+\w+)re", 4},
    {R"re((?m)^\s*(sealed|base)\s+class\s+\w+)re", 4},
};
// `final x =` has no type between the two words; Java's `final int x =` needs one and is matched
// by kJavaMedium instead. `Future<\w+>` takes a single plain type: `Future<void>` matches,
// `Future<List<int>>` does not.
constexpr W kDartMedium[] = {
    {R"re(\bFuture<\w+>)re", 3},
    {R"re((?m)^\s*void\s+main\s*\(\)\s*(async\s*)?\{)re", 3},
    {R"re(\bfinal\s+\w+\s*=)re", 2},
    {R"re(\b@override\b)re", 2},
    {R"re(\bBuildContext\b)re", 3},
    {R"re(\bStream<\w+>)re", 3},
    {R"re((?m)^\s*extension\s+\w+\s+on\s+)re", 3},
    {R"re((?m)^\s*part\s+of\s+)re", 3},
    {R"re(\bNavigator\.\w+)re", 2},
    {R"re(@immutable\b)re", 2},
};

// Instruction names in lowercase, whereas the patterns below ask for the uppercase form at the
// start of a line.
constexpr std::string_view kDockerfileKeywords[] = {
    "from", "run", "cmd", "label", "maintainer", "expose", "env", "add", "copy", "entrypoint", "volume",
    "user", "workdir", "arg", "onbuild", "stopsignal", "healthcheck", "shell",
};
// Upper case and column 0 are both required, as no \s* follows the ^: `FROM base` matches, while
// Python's `from x import y` and an indented line do not. The last entry takes the parser
// directives, `# syntax=` and `# escape=`.
constexpr W kDockerfileStrong[] = {
    {R"re((?m)^FROM\s+\S)re", 5},
    {R"re((?m)^RUN\s+)re", 4},
    {R"re((?m)^COPY\s+)re", 4},
    {R"re((?m)^CMD\s+)re", 4},
    {R"re((?m)^ENTRYPOINT\s+)re", 4},
    {R"re((?m)^#\s*(syntax|escape)\s*=)re", 5},
};
// The white space after the word keeps longer names out: `ENVIRONMENT=x` does not match `^ENV\s+`.
// As in the strong list, the instruction must be uppercase and unindented.
constexpr W kDockerfileMedium[] = {
    {R"re((?m)^WORKDIR\s+)re", 3},
    {R"re((?m)^EXPOSE\s+)re", 3},
    {R"re((?m)^ENV\s+)re", 3},
    {R"re((?m)^ARG\s+)re", 3},
    {R"re((?m)^LABEL\s+)re", 2},
    {R"re((?m)^HEALTHCHECK\s+)re", 3},
    {R"re((?m)^VOLUME\s+)re", 2},
    {R"re((?m)^USER\s+)re", 2},
};
// A closing tag such as `</div>` speaks for markup, whose text may happen to open a line with an
// instruction word.
constexpr W kDockerfileNegative[] = {
    {R"re(</\w+>)re", -5},
};

// The i flag covers the whole pattern, so [A-Z] in the greeting takes lowercase letters too and
// `hi there` matches. Header words need their colon, which leaves out Python's `from x` and a
// Dockerfile's `FROM x`. A sign-off must fill its line, apart from one comma or full stop.
constexpr W kEmailStrong[] = {
    {R"re((?mi)^(Dear|Hi|Hello|Hey|Good\s+(?:morning|afternoon|evening))\s+[A-Z])re", 5},
    {R"re((?mi)^(Hi|Hello|Hey)\s*,\s*$)re", 4},
    {R"re((?mi)^\s*(Subject|From|To|CC|BCC)\s*:)re", 5},
    {R"re((?mi)^(Best\s+regards|Kind\s+regards|Warm\s+regards|Regards|Thanks|Thank\s+you|Sincerely|Cheers|Best|Many\s+thanks)\s*[,.]?\s*$)re", 4},
    {R"re((?mi)^On\s+.+\s+wrote\s*:)re", 4},
};
// `Hi there` matches the strong greeting (5) and the group greeting here (2). `^--\s*$` takes the
// signature line of two hyphens, while `---` fails it. `^>+\s` takes quoted lines of different
// depth, `> x` as well as `>>> x`.
constexpr W kEmailMedium[] = {
    {R"re((?mi)^\s*(Date|Sent)\s*:)re", 3},
    {R"re((?mi)^(Re|Fwd|FW|Fw)\s*:)re", 3},
    {R"re((?mi)(let\s+me\s+know|please\s+(?:advise|confirm|reply)|looking\s+forward))re", 2},
    {R"re((?mi)^(Hi|Hello|Hey)\s+(there|all|everyone|team|folks)\b)re", 2},
    {R"re((?m)^>+\s)re", 2},
    {R"re((?m)^--\s*$)re", 2},
};
// Import lines, declarations and a shebang belong to program code. These patterns have no i flag,
// so a sentence of a letter that opens with `Let me` or `Import` is untouched.
constexpr W kEmailNegative[] = {
    {R"re((?m)^\s*(import|export)\s+\w)re", -5},
    {R"re((?m)^\s*(const|let|var|function|class)\s)re", -4},
    {R"re((?m)^\s*#!\s*/)re", -5},
};

constexpr std::string_view kGoKeywords[] = {
    "func", "package", "chan", "defer", "go", "select", "range", "fallthrough", "goto", "struct", "interface",
    "map", "type", "const", "var",
};
constexpr std::string_view kGoBuiltins[] = {
    "append", "cap", "close", "complex", "copy", "delete", "imag", "len", "make", "panic", "println", "print",
    "real", "recover", "goroutine",
};
// One line can hit two entries: `package main` matches the first (5) and its own (4), `func
// init()` the general func entry (4) and its own (4). The first entry ends at the line end, so
// Java's `package a;` fails it. The `module` and `go` entries take the lines of a go.mod file.
constexpr W kGoStrong[] = {
    {R"re((?m)^package\s+\w+\s*$)re", 5},
    {R"re((?m)^\s*func\s+\w+\s*\()re", 4},
    {R"re((?m)^\s*func\s+\(\w+\s+\*?\w+\)\s+\w+)re", 5},
    {R"re(\bgo\s+func\b)re", 4},
    {R"re(\bif\s+err\s*!=\s*nil\b)re", 4},
    {R"re(\bfmt\.\w+)re", 4},
    {R"re(\bchan\s+\w+)re", 4},
    {R"re(\bpackage\s+main\b)re", 4},
    {R"re((?m)^\s*type\s+\w+\s+struct\s*\{)re", 5},
    {R"re((?m)^module\s+\w+\.\w+[/\w]*)re", 5},
    {R"re((?m)^go\s+\d+\.\d+)re", 4},
    {R"re((?m)^\s*func\s+init\s*\(\s*\))re", 4},
    {R"re(\bmake\s*\(\s*(map\[|chan\s|\[\]))re", 4},
    {R"re(\bgo\s+\w+\s*\()re", 4},
    {R"re(\.\(\w+\))re", 3},
};
// `make([]int, 3)` matches the plain `make(` here (2) and the strong entry that wants a map, a
// channel or a slice (4). `var x ` is only 1; JavaScript and C# open declarations with the same
// words.
constexpr W kGoMedium[] = {
    {R"re((?m)\bimport\s+\()re", 3},
    {R"re((?m)\bdefer\s+\w+)re", 3},
    {R"re(:=\s)re", 3},
    {R"re(\bmake\s*\()re", 2},
    {R"re((?m)^\s*const\s+\w+\s*=)re", 2},
    {R"re((?m)^\s*var\s+\w+\s)re", 1},
    {R"re((?m)^\s*type\s+\w+\s+interface\s*\{)re", 3},
    {R"re(\brange\s+\w+)re", 2},
    {R"re(\breturn\s+\w+,\s*err\b)re", 3},
    {R"re(\bcontext\.Context\b)re", 3},
    {R"re(\binterface\{\})re", 2},
};
// Marks of Rust. The exclamation mark is essential in the first, as Go has a `println(` of its
// own.
constexpr W kGoNegative[] = {
    {R"re(\bprintln!\s*\()re", -5},
    {R"re((?m)^\s*#\[derive\()re", -5},
};

constexpr std::string_view kHtmlKeywords[] = {
    "DOCTYPE", "html", "head", "body", "div", "span", "script", "style", "link", "meta", "title", "form",
    "input", "button", "table", "thead", "tbody", "section", "article", "header", "footer", "nav", "main",
    "aside",
};
// \x22 is the double quote, written as an escape. The stylesheet entry wants `rel` to be the first
// attribute and its value in double quotes. The i flag is on the doctype alone, so the tags must
// be lowercase.
constexpr W kHtmlStrong[] = {
    {R"re((?i)<!doctype\s+html)re", 5},
    {R"re(<html[\s>])re", 4},
    {R"re(<meta\s+charset=)re", 4},
    {R"re(<link\s+rel=\x22stylesheet\x22)re", 4},
};
// The character behind the name ends it: `<head[\s>]` leaves `<header>` out, and `<a` in the third
// entry does not match `<article>`. A link `<a href=` hits the tag entry and the attribute entry,
// 2 each.
constexpr W kHtmlMedium[] = {
    {R"re(<head[\s>])re", 3},
    {R"re(<body[\s>])re", 3},
    {R"re(<(div|span|p|a|img|form|input|button|table|ul|ol|li|h[1-6])[\s>/])re", 2},
    {R"re(\b(class|id|href|src|alt|style|type|name|value)=)re", 2},
};
// Svelte and Vue templates are full of tags that match the lists above, so their own syntax weighs
// against HTML. The same marks are 5 in the other lists: `{#if ` in kSvelteStrong and `v-if=` in
// kVueStrong.
constexpr W kHtmlNegative[] = {
    {R"re(\{#(if|each|await)\s)re", -5},
    {R"re(\bv-(if|for|bind|on|model)\b)re", -5},
};

constexpr std::string_view kJavaKeywords[] = {
    "synchronized", "strictfp", "transient", "volatile", "native", "extends", "implements", "throws",
    "package", "final", "abstract", "static", "private", "protected", "public",
};
// Class and annotation names in lowercase, so `ArrayList` is held as `arraylist` and `@Override`
// as `override`.
constexpr std::string_view kJavaBuiltins[] = {
    "system", "override", "deprecated", "suppresswarnings", "arraylist", "hashmap", "hashset", "linkedlist",
    "treemap", "iterator", "comparable", "runnable", "serializable", "inputstream", "outputstream",
    "bufferedreader",
};
// `public class A` matches here (4) and again in kJavaMedium (3). `package a.b;` needs its
// semicolon; without one the line is a match for kKotlinStrong instead (4). `javax` has an entry
// of its own because `java\.` wants the dot right after `java`.
constexpr W kJavaStrong[] = {
    {R"re(\bpublic\s+static\s+void\s+main)re", 5},
    {R"re(\bSystem\.out\.print(ln)?\s*\()re", 5},
    {R"re((?m)\bimport\s+java\.\w+)re", 5},
    {R"re((?m)\bimport\s+javax\.\w+)re", 5},
    {R"re(@Override\b)re", 4},
    {R"re((?m)\bthrows\s+\w+)re", 4},
    {R"re(\binstanceof\s+)re", 4},
    {R"re(\bString\s*\[\s*\]\s+\w+)re", 4},
    {R"re(@FunctionalInterface\b)re", 4},
    {R"re((?m)^\s*package\s+[\w.]+;)re", 4},
    {R"re((?m)\bpublic\s+(class|interface|enum)\s+\w+)re", 4},
};
// The entry for org, com and io imports stands in kKotlinMedium with the same weight, 3, so it
// does not tell the two languages apart; the semicolon test in kJavaNegative does. `final int x =`
// wants a type and a name, unlike Dart's `final x =`.
constexpr W kJavaMedium[] = {
    {R"re((?m)\bpublic\s+class\s+\w+)re", 3},
    {R"re((?m)\bprivate\s+(final\s+)?\w+\s+\w+)re", 2},
    {R"re((?m)\bprotected\s+)re", 2},
    {R"re(\bimplements\s+\w+)re", 2},
    {R"re(\bnew\s+ArrayList<)re", 2},
    {R"re(\bsynchronized\s*[(\{])re", 2},
    {R"re(@SuppressWarnings\b)re", 2},
    {R"re(\bfinal\s+\w+\s+\w+\s*=)re", 2},
    {R"re(\w+\.class\b)re", 2},
    {R"re((?m)\bimport\s+(org|com|io)\.\w+)re", 3},
    {R"re(\b(List|Map|Set|Optional|Stream)<)re", 2},
};
// Kotlin and Scala run on the same platform and share Java's imports. A Kotlin line `import
// java.util.List` matches `import java.` in kJavaStrong (5) and, having no semicolon at its end,
// the last entry here (-5).
constexpr W kJavaNegative[] = {
    {R"re(\bfun\s+\w+)re", -5},
    {R"re(\bdata\s+class\s+\w+)re", -5},
    {R"re(\bimplicit\s+(val|def|class)\b)re", -5},
    // A class's supertypes after a colon, and an import without its semicolon.
    {R"re(\bclass\s+\w+\s*:\s*[A-Z])re", -5},
    {R"re((?m)^\s*import\s+[\w.]+\s*$)re", -5},
};

// TypeScript code uses these words as well; kTypescriptKeywords holds none of them, just the words
// of the type system.
constexpr std::string_view kJavascriptKeywords[] = {
    "const", "let", "var", "function", "typeof", "instanceof", "undefined", "void", "delete", "yield",
    "async", "await", "of",
};
constexpr std::string_view kJavascriptBuiltins[] = {
    "console", "require", "exports", "module", "promise", "arraybuffer", "dataview", "weakmap", "weakset",
    "weakref", "proxy", "reflect", "symbol", "bigint", "nan", "infinity", "globalthis", "settimeout",
    "setinterval", "fetch",
};
// `const fs = require('fs')` matches the require call (4), the declaration (5) and the `const x =`
// entry of kJavascriptMedium (2). An import needs `from` with an opening quote behind it, which
// Python's `from x import y` lacks.
constexpr W kJavascriptStrong[] = {
    {R"re(\brequire\s*\(['"`])re", 4},
    {R"re(\bmodule\.exports\b)re", 4},
    {R"re(\bconsole\.\w+\s*\()re", 4},
    {R"re((?m)\b(const|let)\s+\w+\s*=\s*require\s*\()re", 5},
    {R"re(\bexports\.\w+\s*=)re", 4},
    {R"re((?m)^\s*export\s+(const|let|var|function|class|default)\s)re", 4},
    {R"re((?m)^\s*import\s+[\w\{*].*\s+from\s+['"`])re", 4},
    {R"re(=>\s*\{)re", 4},
    {R"re(\basync\s+function\b)re", 4},
    {R"re(\bawait\s+\w+)re", 4},
};
// `\w*` allows a function without a name, as in `function (`, though the white space is required.
// An arrow before `{` matches here (3) and in the strong list (4); one before `(` or a line end
// matches only the entry here.
constexpr W kJavascriptMedium[] = {
    {R"re((?m)\bfunction\s+\w*\s*\()re", 2},
    {R"re((?m)\b(const|let|var)\s+\w+\s*=)re", 2},
    {R"re(=>\s*[\{(\n])re", 3},
    {R"re(\bdocument\.\w+)re", 3},
    {R"re(\.addEventListener\s*\()re", 3},
    {R"re(===|!==)re", 2},
    {R"re(\bwindow\.\w+)re", 2},
    {R"re(\.then\s*\()re", 2},
    {R"re(\bPromise\.(all|resolve|reject|allSettled|any|race)\b)re", 3},
    {R"re(\bJSON\.(parse|stringify)\s*\()re", 3},
    {R"re(\bnew\s+[A-Z]\w+\s*\()re", 2},
    {R"re((?m)^['"]use strict['"])re", 3},
};
constexpr W kJavascriptNegative[] = {
    {R"re((?m)^\s*import\s+type\s+)re", 1},
    {R"re((?m)^\s*export\s+type\s*\{)re", 1},
    {R"re(import\s*\{[^}]*\btype\s+\w+)re", 1},
};

// Tags of Jinja and of Django's templates share the list: `load`, `url`, `csrf_token` and
// `blocktrans` are Django's.
constexpr std::string_view kJinjaKeywords[] = {
    "block", "endblock", "extends", "include", "macro", "endmacro", "call", "endcall", "filter", "endfilter",
    "set", "for", "endfor", "if", "elif", "else", "endif", "with", "endwith", "autoescape", "endautoescape",
    "raw", "endraw", "trans", "endtrans", "pluralize", "spaceless", "endspaceless", "verbatim", "load",
    "csrf_token", "static", "url", "blocktrans", "endblocktrans",
};
// Filter names, which follow a bar in a template; kJinjaMedium matches some of them together with
// that bar.
constexpr std::string_view kJinjaBuiltins[] = {
    "safe", "escape", "truncatewords", "default", "length", "join", "upper", "lower", "title", "capitalize",
    "first", "last", "sort", "reverse", "batch", "round", "int", "float", "string", "list", "dictsort",
    "filesizeformat", "wordcount", "striptags", "urlencode", "center", "truncate",
};
// The first entry takes an opening `{%` with whatever word follows, so tags count twice: `{% block
// body %}` matches it (5) and the block entry (4), `{% endif %}` matches it and the `end` entry (5
// each). A dot stops at the line end, so `{{` and `}}` must stand on one line.
constexpr W kJinjaStrong[] = {
    {R"re(\{%\s*\w+)re", 5},
    {R"re(\{%\s*end\w+)re", 5},
    {R"re(\{%\s*extends\s+)re", 5},
    {R"re(\{\{.*\}\})re", 4},
    {R"re(\{%\s*block\s+\w+)re", 4},
    {R"re(\{%\s*for\s+\w+\s+in\s+)re", 4},
    {R"re(\{%\s*macro\s+)re", 4},
    {R"re(\{%\s*load\s+)re", 4},
    {R"re(\{%\s*csrf_token\s*%\})re", 5},
    {R"re(\{%\s*url\s+)re", 4},
};
// The `{%` entries come on top of the general tag entry in the strong list: `{% if x %}` is 5
// there and 3 here. `{#.*#}` is a template comment that opens and closes on one line.
constexpr W kJinjaMedium[] = {
    {R"re(\{%\s*include\s+)re", 3},
    {R"re(\{%\s*if\s+)re", 3},
    {R"re(\{%\s*set\s+)re", 3},
    {R"re(\{#.*#\})re", 3},
    {R"re(\|\s*(safe|escape|truncatewords|default|length|join|upper|lower)\b)re", 2},
    {R"re(\{%\s*elif\s+)re", 3},
    {R"re(\{%\s*with\s+)re", 3},
    {R"re(\{%\s*(trans|blocktrans)\s+)re", 3},
    {R"re(\{%\s*static\s+)re", 3},
};

// A key counts only as the first thing on its line, in double quotes, and followed by the start of
// a value: a quote, `{`, `[`, a digit, or t, f or n for true, false and null. `"port": 80`
// matches; `port: 80`, a line of YAML, does not.
constexpr W kJsonStrong[] = {
    {R"re((?m)^\s*"[\w$][\w$.\-]*"\s*:\s*["{\[\dtfn])re", 4},
};
// A line that opens with `},` closes one object before the next. JavaScript's object literals have
// such lines too, and the weight is 2.
constexpr W kJsonMedium[] = {
    {R"re((?m)^\s*\},)re", 2},
};
// A line of JSON cannot open with a bare statement word, so one such line shows program code that
// holds a JSON-like literal.
constexpr W kJsonNegative[] = {
    {R"re((?m)^\s*(import|export|const|let|var|function|class)\s)re", -5},
};

constexpr std::string_view kKotlinKeywords[] = {
    "fun", "val", "var", "companion", "object", "data", "sealed", "lateinit", "suspend", "inline", "noinline",
    "crossinline", "reified", "tailrec", "operator", "infix", "typealias", "when", "init", "internal",
    "expect", "actual", "annotation", "inner", "out", "vararg", "by",
};
// Collection builders and scope functions in lowercase, so `listOf` is held as `listof`;
// kKotlinStrong has some of the builders in source spelling, with their parenthesis.
constexpr std::string_view kKotlinBuiltins[] = {
    "println", "listof", "mapof", "setof", "arrayof", "mutablelistof", "mutablemapof", "mutablesetof",
    "hashsetof", "hashmapof", "linkedmapof", "sortedsetof", "emptylist", "emptymap", "emptyset", "sequenceof",
    "todo", "check", "require", "repeat", "run", "apply", "also", "let", "with", "takeif", "takeunless",
};
// Modifiers before `fun` may come in whatever number and order. `fun String.shout()` matches that
// entry and the one for extension functions, 5 each. `val x: Int` matches the last entry (4) and
// the `val` entry of kKotlinMedium (2). A package line counts only without a semicolon, which
// leaves Java's out.
constexpr W kKotlinStrong[] = {
    {R"re((?m)^\s*(override\s+|internal\s+|private\s+|public\s+|protected\s+|inline\s+|suspend\s+)*fun\s+\w+)re", 5},
    {R"re(\bcompanion\s+object\b)re", 5},
    {R"re(\bdata\s+class\s+\w+)re", 5},
    {R"re(\bsealed\s+(class|interface)\s+\w+)re", 5},
    {R"re(\btypealias\s+\w+)re", 5},
    {R"re(@file:\w+)re", 5},
    {R"re(\bvalue\s+class\s+\w+)re", 5},
    {R"re(\b(listOf|mapOf|setOf|mutableListOf|arrayOf|mutableMapOf)\s*\()re", 4},
    {R"re((?m)\b(suspend|coroutineScope)\s)re", 4},
    {R"re((?m)^\s*(private\s+|internal\s+)*fun\s+\w+\.\w+\s*\()re", 5},
    {R"re(\bimplementation\s*\()re", 4},
    {R"re(\blateinit\s+var\s+)re", 5},
    {R"re((?m)\bimport\s+kotlin\.\w+)re", 5},
    {R"re((?m)\bimport\s+kotlinx\.\w+)re", 5},
    {R"re(@Jvm(Static|Overloads|Field)\b)re", 4},
    {R"re((?m)^\s*package\s+[\w.]+\s*$)re", 4},
    {R"re((?m)^\s*object\s+\w+)re", 4},
    {R"re(\b(val|var)\s+\w+\s*:\s*\w+)re", 4},
};
// `val` weighs 2 and `var` 1, since `var x =` is also JavaScript, Swift and C#. `plugins {` and
// `dependencies {` are blocks of a Gradle script. `\$\{?\w+` takes the string templates `$name`
// and `${name`, and shell variables along with them.
constexpr W kKotlinMedium[] = {
    {R"re(\bprintln\s*\()re", 2},
    {R"re((?m)^\s*val\s+\w+\s*[=:])re", 2},
    {R"re((?m)^\s*var\s+\w+\s*[=:])re", 1},
    {R"re(\?\.)re", 2},
    {R"re(\?:)re", 2},
    {R"re(\bby\s+lazy\s*\{)re", 3},
    {R"re(\.\s*(let|also|apply|run)\s*\{)re", 3},
    {R"re((?m)^\s*plugins\s*\{)re", 2},
    {R"re((?m)^\s*dependencies\s*\{)re", 2},
    {R"re(\bwhen\s*\()re", 2},
    {R"re((?m)^\s*init\s*\{)re", 2},
    {R"re(::class\b)re", 2},
    {R"re(@Composable\b)re", 3},
    {R"re((?m)\bimport\s+(org|com|io)\.\w+)re", 3},
    {R"re(\$\{?\w+)re", 2},
};
constexpr W kKotlinNegative[] = {
    {R"re(#include\s*[<"])re", -5},
};

// The heading entry uses [ \t] because \s would cross the line end and take a lone `#` and the
// next line for a heading. The blank after the hashes is required, so `#include` and a shebang do
// not match. A `# note` comment of Python or shell does match; kMarkdownNegative weighs against
// those.
constexpr W kMarkdownStrong[] = {
    {R"re((?m)^#{1,6}[ \t]+\S)re", 4},
    {R"re((?m)^```)re", 4},
    {R"re(\[.+?\]\(.+?\))re", 4},
};
// Bullets open with `-`, `*` or `+`. A YAML list item `- x` matches as well, and is 2 in
// kYamlMedium too. The lazy `.+?` ends bold text at the first closing pair of stars.
constexpr W kMarkdownMedium[] = {
    {R"re(\*\*.+?\*\*)re", 2},
    {R"re((?m)^\s*[\-*+]\s+\S)re", 2},
    {R"re((?m)^\s*>\s+)re", 2},
};
// Two comment lines in a row, `# one` and `# two`, match the heading entry (4) and the first hash
// entry (-4). A `# setup` line above `import os` matches the last entry (-4) and the import entry
// (-5).
constexpr W kMarkdownNegative[] = {
    {R"re((?m)^\s*(import|export)\s+\w)re", -5},
    {R"re((?m)^\s*(const|let|var)\s+\w+\s*[=:])re", -4},
    // Hash comments: two single-hash lines in a row, a bare "#" line, or one followed by a line of code.
    {R"re((?m)^#[ \t][^\n]*\n[ \t]*#([ \t]|$))re", -4},
    {R"re((?m)^[ \t]*#[ \t]*$)re", -4},
    {R"re((?m)^#[^\n]*\n[ \t]*(def|class|import|from|require|use|package|sub|my|our|local|function|module|export|set|if|for|while)\s)re", -4},
};

constexpr std::string_view kNginxKeywords[] = {
    "server", "location", "upstream", "listen", "server_name", "root", "index", "proxy_pass",
    "proxy_set_header", "error_log", "access_log", "worker_processes", "worker_connections", "events", "http",
    "include", "ssl_certificate", "ssl_certificate_key", "fastcgi_pass", "try_files", "rewrite", "return",
    "add_header", "deny", "allow", "types", "default_type", "sendfile", "keepalive_timeout", "gzip",
};
// Variables are held with their dollar sign, which sets them apart from the plain words `host`,
// `args` and `scheme`.
constexpr std::string_view kNginxBuiltins[] = {
    "$host", "$uri", "$args", "$request_uri", "$remote_addr", "$proxy_add_x_forwarded_for", "$http_upgrade",
    "$scheme", "$server_name", "$request_method", "$content_type", "$document_root",
};
// Directives count at the start of a line, after an indent if there is one. `location` wants `/`,
// `~` or `^` next, as in `location /api`. `ssl_certificate\s+` leaves `ssl_certificate_key` out,
// since an underscore follows the name there.
constexpr W kNginxStrong[] = {
    {R"re((?m)^\s*server\s*\{)re", 5},
    {R"re((?m)^\s*location\s+[~/^])re", 5},
    {R"re((?m)^\s*upstream\s+\w+)re", 5},
    {R"re((?m)^\s*proxy_pass\s+)re", 4},
    {R"re((?m)^\s*worker_processes\s+)re", 5},
    {R"re((?m)^\s*ssl_certificate\s+)re", 4},
};
// Arguments narrow the common words: `listen` wants a digit and `root` a slash, so a sentence with
// `listen to` fails. `index` and `rewrite` have no such test and weigh 2, where the rest weigh 3.
constexpr W kNginxMedium[] = {
    {R"re((?m)^\s*listen\s+\d)re", 3},
    {R"re((?m)^\s*root\s+/)re", 3},
    {R"re((?m)^\s*index\s+)re", 2},
    {R"re((?m)^\s*access_log\s+)re", 3},
    {R"re((?m)^\s*error_log\s+)re", 3},
    {R"re((?m)^\s*fastcgi_pass\s+)re", 3},
    {R"re((?m)^\s*try_files\s+)re", 3},
    {R"re((?m)^\s*proxy_set_header\s+)re", 3},
    {R"re((?m)^\s*server_name\s+)re", 3},
    {R"re((?m)^\s*rewrite\s+)re", 2},
};
// `<VirtualHost` belongs to an Apache configuration, and a def, class or import line to program
// code, which may carry server settings in a string.
constexpr W kNginxNegative[] = {
    {R"re(<VirtualHost\s)re", -5},
    {R"re((?m)^\s*(def|class|import)\s+\w+)re", -4},
};

constexpr std::string_view kObjectivecKeywords[] = {
    "@interface", "@implementation", "@protocol", "@property", "@synthesize", "@dynamic", "@selector",
    "@autoreleasepool", "@end", "@try", "@catch", "@finally", "@throw", "nonatomic", "strong", "weak", "copy",
    "retain", "assign", "readonly", "readwrite", "instancetype",
};
constexpr std::string_view kObjectivecBuiltins[] = {
    "NSObject", "NSString", "NSArray", "NSDictionary", "NSMutableArray", "NSMutableDictionary", "NSNumber",
    "NSLog", "NSError", "NSNotificationCenter", "NSUserDefaults", "NSBundle", "NSURL", "NSData", "UIView",
    "UIViewController", "UILabel", "UIButton", "UITableView",
};
// A message with an argument, `[dict setObject:`, matches here (4) and in kObjectivecMedium (3);
// one without, `[self run]`, matches only there. `#import` needs `<` or a quote behind it, and
// `@end` must start its line.
constexpr W kObjectivecStrong[] = {
    {R"re(@interface\s+\w+)re", 5},
    {R"re(@implementation\s+\w+)re", 5},
    {R"re(@protocol\s+\w+)re", 5},
    {R"re(@property\s*\()re", 4},
    {R"re(@synthesize\s+\w+)re", 4},
    {R"re(#import\s+[<"])re", 5},
    {R"re((?m)^@end\b)re", 4},
    {R"re(\[\w+\s+\w+:)re", 4},
    {R"re(@autoreleasepool\s*\{)re", 4},
    {R"re(\bNSLog\s*\()re", 4},
};
// `NSLog(` matches its strong entry (4) and the NS entry here (2), as `Log` has the three
// characters asked for; UI names need four, as in `UIView`. A method line `- (void)run` is 3 here
// but 5 in kObjectivecppStrong.
constexpr W kObjectivecMedium[] = {
    {R"re(\[\w+\s+\w+[:\]])re", 3},
    {R"re(@selector\s*\()re", 3},
    {R"re(\bNS\w{3,}\b)re", 2},
    {R"re(\b(YES|NO)\b)re", 2},
    {R"re(@")re", 2},
    {R"re((?m)^[-+]\s*\([^)]+\)\s*\w+)re", 3},
    {R"re(\(nonatomic\b)re", 2},
    {R"re(@dynamic\s+\w+)re", 2},
    {R"re(\bUI\w{4,}\b)re", 2},
};
// C++ marks inside Objective-C point to Objective-C++. These entries help to separate the two,
// because kObjectivecppStrong gives @interface, @implementation, @property and @end the same
// weights as kObjectivecStrong.
constexpr W kObjectivecNegative[] = {
    {R"re((?m)\bnamespace\s+\w+)re", -4},
    {R"re(\bstd::\w+)re", -3},
    {R"re((?m)\btemplate\s*<)re", -4},
};

// Objective-C's @ directives and the words of C++ stand side by side, since a text in this mixed
// language holds both.
constexpr std::string_view kObjectivecppKeywords[] = {
    "@interface", "@implementation", "@protocol", "@property", "@synthesize", "@end", "namespace", "template",
    "typename", "class", "virtual", "override",
};
constexpr std::string_view kObjectivecppBuiltins[] = {
    "NSObject", "NSString", "NSArray", "NSDictionary", "NSLog", "std", "shared_ptr", "unique_ptr", "vector",
    "string",
};
// No pattern here is about C++ itself. These entries recognise the Objective-C half, and `std::`
// or `template <` makes its difference through kObjectivecNegative, which lowers plain
// Objective-C.
constexpr W kObjectivecppStrong[] = {
    {R"re(@interface\s+\w+)re", 5},
    {R"re(@implementation\s+\w+)re", 5},
    {R"re(@property\s*\()re", 4},
    {R"re((?m)^@end\b)re", 4},
    {R"re((?m)^[-+]\s*\([^)]+\)\s*\w+)re", 5},
    {R"re(#import\s+[<"])re", 4},
};
// The entries for messages, NS names and `@"` repeat those of kObjectivecMedium with the same
// weights (3, 2 and 2); changing one list alone shifts the balance between the two languages.
constexpr W kObjectivecppMedium[] = {
    {R"re(\[\w+\s+\w+[:\]])re", 3},
    {R"re(\bNS\w{3,}\b)re", 2},
    {R"re(@(selector|autoreleasepool)\b)re", 3},
    {R"re(@")re", 2},
};

constexpr std::string_view kPerlKeywords[] = {
    "my", "our", "local", "sub", "use", "require", "package", "if", "elsif", "else", "unless", "while",
    "until", "for", "foreach", "do", "last", "next", "redo", "return", "undef", "die", "warn", "print", "say",
    "push", "pop", "shift", "unshift", "wantarray", "bless", "ref", "scalar", "defined", "chomp", "chop",
    "keys", "values", "each", "grep", "map", "sort", "reverse", "splice", "join", "split", "qw", "qq", "eval",
    "BEGIN", "END",
};
// Module names and file handles are kept as Perl spells them, with capitals and `::`.
constexpr std::string_view kPerlBuiltins[] = {
    "STDIN", "STDOUT", "STDERR", "ARGV", "ENV", "Carp", "Exporter", "Scalar::Util", "List::Util",
    "File::Basename", "File::Path", "Data::Dumper", "Getopt::Long", "POSIX", "DBI", "CGI", "LWP",
};
// `\$_\b` finds the default variable alone: in PHP's `$_GET` a letter follows the underscore, so
// there is no word boundary. PowerShell's `$_.Name` does match it. The package entry takes word
// characters and colons up to the semicolon, which leaves out Java's dotted names.
constexpr W kPerlStrong[] = {
    {R"re(\buse\s+strict\b)re", 5},
    {R"re(\buse\s+warnings\b)re", 5},
    {R"re(=head1\s+)re", 5},
    {R"re(\bpackage\s+[\w:]+\s*;)re", 5},
    {R"re(\bmy\s+[\$@%])re", 4},
    {R"re(\bour\s+[\$@%])re", 4},
    {R"re(\bsub\s+\w+\s*\{)re", 4},
    {R"re(=~\s*[ms]/)re", 4},
    {R"re(\bqw\s*[(\[{/!|])re", 4},
    {R"re(__END__)re", 4},
    {R"re(__DATA__)re", 4},
    {R"re(\$_\b)re", 4},
};
// `use strict;` matches the `use` entry here (3) besides its own strong one (5), and Rust's `use
// std::io;` fits the entry too. `foreach my $x` is 3 here and matches `my $` in the strong list
// (4).
constexpr W kPerlMedium[] = {
    {R"re(\buse\s+\w+(::\w+)*\s*;)re", 3},
    {R"re(\bchomp\s*[\$@])re", 3},
    {R"re(\bbless\s+\{)re", 3},
    {R"re(\bforeach\s+my\s+\$)re", 3},
    {R"re(@_\b)re", 3},
    {R"re(\buse\s+(Moose|Moo)\b)re", 3},
    {R"re(\b(print|say)\s+[\$@"'])re", 2},
    {R"re(\bdie\s+)re", 2},
    {R"re(=cut\b)re", 2},
    {R"re(\bshift\b)re", 2},
};

constexpr std::string_view kPhpKeywords[] = {
    "echo", "print", "die", "exit", "include", "include_once", "require", "require_once", "isset", "empty",
    "unset", "list", "array", "eval", "namespace", "use", "yield", "global", "static", "final", "abstract",
    "extends", "implements", "instanceof", "foreach", "elseif", "endif", "endfor", "endforeach", "endwhile",
    "endswitch", "enddeclare", "declare", "trait", "insteadof",
};
constexpr std::string_view kPhpBuiltins[] = {
    "count", "strlen", "substr", "strpos", "str_replace", "array_push", "array_pop", "array_shift",
    "array_merge", "array_map", "array_filter", "array_keys", "array_values", "explode", "implode",
    "json_encode", "json_decode", "var_dump", "print_r", "preg_match", "preg_replace", "file_get_contents",
    "file_put_contents", "is_array",
};
// `\\\w+` in a raw string is one literal backslash and a name, so `use App\Models;` matches while
// `use a::b;` of Rust or Perl does not. One backslash at least is needed, which leaves out a plain
// `use Foo;`. `$this->run()` matches its entry (4) and the method call in kPhpMedium (2).
constexpr W kPhpStrong[] = {
    {R"re(<\?php\b)re", 5},
    {R"re(\$_?(GET|POST|REQUEST|SESSION|SERVER|COOKIE)\b)re", 5},
    {R"re(\$this->\w+)re", 4},
    {R"re((?m)\b(public|private|protected)\s+function\b)re", 4},
    {R"re((?m)^\s*namespace\s+\w+(\\\w+)+\s*;)re", 5},
    {R"re((?m)^\s*use\s+\w+(\\\w+)+\s*;)re", 4},
    {R"re(\bfn\s*\([^)]*\)\s*=>)re", 4},
    {R"re(\w+::class\b)re", 3},
};
// `namespace App;` matches here (3); a name with a backslash, such as `namespace App\Http;`,
// matches the strong entry (5) as well. An attribute `#[Name` looks like Rust's `#[derive(`, which
// is 5 in kRustStrong. `$x = 1` is 2, as Perl and PowerShell assign in the same way.
constexpr W kPhpMedium[] = {
    {R"re((?m)\bnamespace\s+\w+(\\\w+)*)re", 3},
    {R"re(\becho\s+['\x22\$])re", 3},
    {R"re(\b(array|isset|unset|empty|die|exit)\s*\()re", 3},
    {R"re(\?->\w+)re", 3},
    {R"re(\bmatch\s*\()re", 2},
    {R"re((?m)^\s*enum\s+\w+\s*[:\{])re", 3},
    {R"re((?m)^\s*#\[\w+)re", 2},
    {R"re(\$\w+\s*=\s*)re", 2},
    {R"re(->\w+\s*\()re", 2},
};

constexpr std::string_view kPowershellKeywords[] = {
    "param", "process", "begin", "end", "filter", "function", "trap", "data", "dynamicparam", "hidden",
    "static", "elseif", "foreach", "until",
};
constexpr std::string_view kPowershellBuiltins[] = {
    "cmdletbinding", "parameter", "validateset", "validaterange", "validatepattern", "validatenotnull",
    "validatescript", "outputtype", "alias",
};
// `Get-Item` is 5 here, -5 in kShellNegative and -4 in kCmdNegative, so a cmdlet name separates
// the three kinds of script. `Invoke` is among the verbs of this list only. `$_.Name` matches the
// last entry (4) and `$_` in the medium list (3).
constexpr W kPowershellStrong[] = {
    {R"re(\$PSVersionTable\b)re", 5},
    {R"re(\b(Get|Set|New|Remove|Invoke)-\w+)re", 5},
    {R"re((?m)\bparam\s*\()re", 4},
    {R"re(\[CmdletBinding\(\)\])re", 5},
    {R"re(\[Parameter\()re", 4},
    {R"re(\$_\.)re", 4},
};
// `| ForEach-Object` matches two entries, 3 each: the cmdlet by itself and the one behind a bar.
// The comparison operators such as `-eq` are also used in shell tests. `try {` is 1, being common
// to Java, C# and JavaScript.
constexpr W kPowershellMedium[] = {
    {R"re(\$_\b)re", 3},
    {R"re(\bWrite-(Host|Output|Error|Verbose|Warning)\b)re", 3},
    {R"re(\bForEach-Object\b)re", 3},
    {R"re(\|\s*(Where-Object|ForEach-Object|Select-Object|Sort-Object)\b)re", 3},
    {R"re(-eq\b|-ne\b|-gt\b|-lt\b)re", 3},
    {R"re(foreach\s*\()re", 2},
    {R"re(try\s*\{)re", 1},
    {R"re(\[string\]|\[int\])re", 2},
    {R"re(\$env:)re", 3},
};
// Shell and batch files are the nearest neighbours. The words that close shell blocks are 5 in
// kShellStrong, and the `@echo off` line is 6 in kCmdStrong.
constexpr W kPowershellNegative[] = {
    {R"re(\b(fi|done|esac)\b)re", -5},
    {R"re((?i)@echo\s+off)re", -5},
};

// With the i flag and `\w+` as the last choice, the third entry matches a line that opens with one
// of its verbs and some word: SQL's `CREATE TABLE t` is 4 here, against 5 in kSqlStrong.
constexpr W kPromptStrong[] = {
    {R"re((?mi)^You\s+are\s+(a|an)\s+)re", 5},
    {R"re((?mi)^Act\s+as\s+(a|an)?\s*)re", 5},
    {R"re((?mi)^(Given|Explain|Analyze|Summarize|Translate|Generate|Write|Create)\s+(a|an|the|\w+))re", 4},
    {R"re((?mi)(Respond\s+in|Format\s+as|Output\s+as|Return\s+as))re", 4},
};
// Section labels such as `Rules:` and role labels such as `User:` count only at the start of a
// line and with their colon. The last entry is looser: its phrases match anywhere, an `always` in
// a code comment included.
constexpr W kPromptMedium[] = {
    {R"re((?mi)^(Context|Instructions|Rules|Constraints|Guidelines)\s*:)re", 3},
    {R"re((?mi)^\s*(System|User|Assistant|Human|AI)\s*:)re", 3},
    {R"re((?mi)(Do\s+not|Don'?\s*t|Avoid|Never|Always|You\s+must))re", 2},
};
// Import lines point to code, mail headers with content to an e-mail, and a line that opens with
// `{` to JSON or a block of code. `Subject: x` is -4 here and 5 in kEmailStrong.
constexpr W kPromptNegative[] = {
    {R"re((?m)^\s*(import|export)\s+\w)re", -5},
    {R"re((?mi)^\s*(Subject|From|To|CC|BCC)\s*:\s+\S)re", -4},
    {R"re((?m)^\s*\{)re", -3},
};

constexpr std::string_view kPythonKeywords[] = {
    "elif", "except", "lambda", "nonlocal", "pass", "raise", "yield", "assert", "del", "global", "with",
    "async", "await", "def",
};
constexpr std::string_view kPythonBuiltins[] = {
    "enumerate", "isinstance", "issubclass", "classmethod", "staticmethod", "property", "delattr", "getattr",
    "hasattr", "setattr", "callable", "frozenset", "memoryview", "bytearray", "reversed", "breakpoint",
    "__init__", "__name__", "__main__", "__all__", "__file__", "__version__", "__author__", "__doc__",
    "__dict__", "__slots__",
};
// One line often hits several entries: `def run(self):` matches the self entry and the one for a
// header that ends in a colon (4 each), and `def` in kPythonMedium (3). `import x` (4) also fits
// the imports of Java or Kotlin. `class A` wants `(` or `:` next, which leaves out `class A {`.
constexpr W kPythonStrong[] = {
    {R"re((?m)^\s*elif\s+)re", 5},
    {R"re(if\s+__name__\s*==\s*['"]__main__['"])re", 5},
    {R"re((?m)^>>> )re", 5},
    {R"re(def\s+__init__\s*\(self)re", 5},
    {R"re((?m)^\s*from\s+__future__\s+import\s)re", 5},
    {R"re((?m)^\s*def\s+\w+\s*\(self[\s,)])re", 4},
    {R"re((?m)^\s*async\s+def\s+\w+)re", 4},
    {R"re((?m)^__all__\s*=\s*[\[\(])re", 4},
    {R"re(->\s*\w+\s*:)re", 4},
    {R"re(\bexcept\s+\w+\s+as\s+\w+\s*:)re", 4},
    {R"re((?m)^\s*import\s+\w+)re", 4},
    {R"re((?m)^\s*from\s+\w[\w.]*\s+import\s)re", 4},
    {R"re((?m)^\s*class\s+\w+\s*[\(:])re", 4},
    {R"re(def\s+\w+\s*\([^)]*:\s*(str|int|float|bool|list|dict|tuple|set|None|Any|Optional)\b)re", 4},
    {R"re((?m)^\s*def\s+\w+\s*\([^)]*\)\s*:\s*$)re", 4},
};
// The decorator entry takes a whole line, so an `@Override` that stands alone matches it too (2),
// where kJavaStrong has 4. `:=` is 2 here and 3 in kGoMedium. The f-string entry needs a quote
// right after the `f` and a brace that closes.
constexpr W kPythonMedium[] = {
    {R"re((?m)^\s*def\s+\w+\s*\()re", 3},
    {R"re(\bself\.\w+)re", 3},
    {R"re(f['"][^'"]*\{[^}]+\})re", 3},
    {R"re(@(property|staticmethod|classmethod)\b)re", 3},
    {R"re(\byield\s+from\b)re", 3},
    {R"re(\b__\w+__\b)re", 2},
    {R"re((?m)^\s*@\w+(\.\w+)*(\(.*\))?\s*$)re", 2},
    {R"re((?m)^\s*(try|except|finally)\s*:)re", 2},
    {R"re(\bwith\s+open\s*\()re", 2},
    {R"re(:=)re", 2},
    {R"re(\bprint\s*\()re", 2},
    {R"re((?m)^\s*"""|\s*''')re", 2},
    {R"re(\bNone\b)re", 2},
};
// Line comments and access modifiers, which Python has none of.
constexpr W kPythonNegative[] = {
    {R"re((?m)^//)re", -4},
    {R"re((?m)^\s*(public|private|protected|internal|fileprivate|open)\s+(func|class|struct|enum|protocol|extension|typealias|let|var|static|void|fun|val)\b)re", -4},
};

constexpr std::string_view kRubyKeywords[] = {
    "def", "end", "module", "unless", "until", "begin", "ensure", "rescue", "raise", "yield", "elsif", "when",
    "undef", "alias", "defined", "redo", "retry", "prepend", "include", "extend", "attr_accessor",
    "attr_reader", "attr_writer", "puts", "require_relative",
};
constexpr std::string_view kRubyBuiltins[] = {
    "proc", "lambda", "freeze", "frozen", "taint", "untaint", "respond_to", "send", "method_missing",
    "define_method", "class_eval", "instance_eval", "module_eval", "instance_variable_get",
    "instance_variable_set", "each", "map", "select", "reject", "inject", "collect",
};
// Capitals matter, since Ruby constants begin with one: `class Dog < Animal` and `raise
// ArgumentError` match, while lowercase names do not. Python's `raise ValueError` fits the raise
// entry too. Block parameters need both bars, as in `do |a, b|`.
constexpr W kRubyStrong[] = {
    {R"re(\brequire_relative\s+['""])re", 5},
    {R"re(\battr_(accessor|reader|writer)\s+:)re", 5},
    {R"re((?m)^=begin\b)re", 5},
    {R"re(\bclass\s*<<\s*self\b)re", 5},
    {R"re(%(w|i|r|q|Q|x)\s*[\[\({<])re", 4},
    {R"re(\bdo\s*\|[\w,\s]+\|)re", 4},
    {R"re((?m)^\s*unless\s+)re", 4},
    {R"re(\belsif\b)re", 4},
    {R"re(\brescue\b)re", 4},
    {R"re(\b(describe|context)\s+['"])re", 4},
    {R"re(\bit\s+['"\{])re", 4},
    {R"re((?m)^#\s*frozen_string_literal:\s*(true|false))re", 5},
    {R"re(Gem::Specification)re", 5},
    {R"re(\braise\s+[A-Z]\w+)re", 4},
    {R"re((?m)^\s*class\s+[A-Z]\w+\s*<\s*[A-Z])re", 4},
};
// `end` counts when it is alone on its line. `\w+:\s+` is the loosest entry and has the lowest
// weight, 1: a `key: value` line of YAML or CSS matches it. `:\w+` is meant for symbols such as
// `:name`, and also fits the second half of `a::b`.
constexpr W kRubyMedium[] = {
    {R"re((?m)^\s*def\s+\w+)re", 3},
    {R"re((?m)^\s*end\s*$)re", 3},
    {R"re((?m)^\s*module\s+\w+)re", 3},
    {R"re(\bputs\s+['"\w])re", 3},
    {R"re(\brequire\s+['""])re", 3},
    {R"re(\.(each|map|select|reject|inject|collect)\s*(\{|\bdo\b))re", 3},
    {R"re(\b(has_many|belongs_to|validates)\b)re", 3},
    {R"re(\|\|=)re", 3},
    {R"re(\byield\b)re", 2},
    {R"re(<<~?\w+)re", 2},
    {R"re(\w+:\s+)re", 1},
    {R"re(@[a-z_]\w+)re", 2},
    {R"re(:\w+)re", 2},
};
constexpr W kRubyNegative[] = {
    {R"re((?m)^\s*def\s+\w+\s*\([^)]*\)\s*:\s*$)re", 1},  // a Python header: Ruby has no colon there
    {R"re((?m)^#include\s)re", 1},
    {R"re((?m)^#define\s)re", 1},
    {R"re((?m)^#(?:ifndef|ifdef|endif)\b)re", 1},
};

constexpr std::string_view kRustKeywords[] = {
    "fn", "let", "mut", "pub", "mod", "use", "crate", "trait", "impl", "struct", "enum", "type", "const",
    "static", "super", "dyn", "ref", "unsafe", "extern", "async", "await", "match", "loop", "move", "where",
    "self",
};
// Type, variant and trait names in lowercase, so `HashMap` is held as `hashmap` and `Some` as
// `some`. `from`, `into`, `default` and `copy` are plain words as well.
constexpr std::string_view kRustBuiltins[] = {
    "option", "result", "some", "none", "ok", "err", "vec", "string", "box", "rc", "arc", "cell", "refcell",
    "mutex", "rwlock", "hashmap", "hashset", "btreemap", "btreeset", "cow", "pin", "phantom", "iterator",
    "intoiterator", "from", "into", "display", "debug", "clone", "copy", "send", "sync", "sized", "drop",
    "default", "deref", "asref", "future", "partialeq", "partialord", "tostring",
};
// General and special forms are both listed: `fn main()` matches 4 and 5, and so does `impl A for
// B`. The `!` tells `println!(` from the `println(` of Go and Kotlin. `eprintln!` needs an entry
// of its own, because \b finds no boundary after its first `e`. `#![` wants the bracket, so a
// shebang fails it.
constexpr W kRustStrong[] = {
    {R"re((?m)^\s*fn\s+\w+\s*[<(])re", 4},
    {R"re((?m)^\s*fn\s+main\s*\(\s*\))re", 5},
    {R"re((?m)^\s*#\[derive\()re", 5},
    {R"re((?m)^\s*let\s+mut\s+\w+)re", 4},
    {R"re((?m)^\s*impl\s+\w+)re", 4},
    {R"re((?m)^\s*impl\s+\w+\s+for\s+\w+)re", 5},
    {R"re((?m)^\s*pub\s+(fn|struct|enum|mod|trait|impl)\s)re", 4},
    {R"re((?m)^\s*macro_rules!\s+\w+)re", 5},
    {R"re(\bprintln!\s*\()re", 5},
    {R"re(\beprintln!\s*\()re", 5},
    {R"re((?m)^\s*#!\[)re", 5},
    {R"re(\bResult<\w)re", 4},
    {R"re(\bOption<\w)re", 4},
    {R"re((?m)^\s*match\s+\w+\s*\{)re", 4},
    {R"re(<'[a-z])re", 4},
    {R"re(&'[a-z]\s)re", 4},
    {R"re(\bunsafe\s*\{)re", 4},
    {R"re((?m)^\s*mod\s+tests\s*\{)re", 4},
    {R"re((?m)^\s*#\[cfg\(test\)\])re", 5},
};
// `use std::io;` matches the path entry and the `use std::` entry, 3 each, but also `std::` in
// kCppStrong (5). `#[cfg(test)]` is 3 here and 5 in the strong list. The arrow ` => ` needs white
// space on both sides and is 2, as JavaScript and C# have it too.
constexpr W kRustMedium[] = {
    {R"re((?m)^\s*use\s+\w+(::\w+)+)re", 3},
    {R"re(\b\w+\.unwrap\(\))re", 3},
    {R"re(&mut\s+\w+)re", 3},
    {R"re((?m)^\s*mod\s+\w+\s*[;\{])re", 2},
    {R"re(\s=>\s)re", 2},
    {R"re(\bvec!\s*\[)re", 3},
    {R"re(\btodo!\s*\()re", 3},
    {R"re(\bunimplemented!\s*\()re", 3},
    {R"re(\buse\s+std::)re", 3},
    {R"re(\bpub\s*\(\s*crate\s*\))re", 3},
    {R"re((?m)^\s*#\[cfg\()re", 3},
    {R"re((?m)^\s*#\[test\])re", 3},
    {R"re(\bformat!\s*\()re", 3},
    {R"re(\bassert(_eq|_ne)!\s*\()re", 2},
};
// Only `std::cout` counts against Rust and not `std::` in general, as Rust has a `std` of its own.
// The last two entries are Go's; `package main` matches twice in kGoStrong, at 5 and 4.
constexpr W kRustNegative[] = {
    {R"re(\bstd::cout\b)re", -5},
    {R"re((?m)^\s*#include\s)re", -5},
    {R"re(\btemplate\s*<)re", -4},
    {R"re((?m)^\s*func\s+\w+\s*\()re", -4},
    {R"re((?m)^package\s+main\b)re", -5},
};

// The at-rules are the same as in kScssKeywords, so these words cannot tell Sass from SCSS; that
// is left to the patterns.
constexpr std::string_view kSassKeywords[] = {
    "@mixin", "@include", "@extend", "@function", "@return", "@if", "@else", "@each", "@for", "@while",
    "@use", "@forward", "@import", "@at-root", "@debug", "@warn", "@error",
};
constexpr std::string_view kSassBuiltins[] = {
    "lighten", "darken", "saturate", "desaturate", "mix", "rgba", "hsla", "nth", "map-get", "percentage",
    "round", "ceil", "floor", "abs", "min", "max",
};
// Column 0 matters: `$gap: 4px` at the start of a line matches, while an indented one matches only
// kScssStrong's entry. `+name` and `=name` are the indented syntax's short forms of @include and
// @mixin. Ruby's `=begin` line fits the latter as well.
constexpr W kSassStrong[] = {
    {R"re((?m)^\$[\w-]+:)re", 4},
    {R"re((?m)^\+[\w-]+)re", 4},
    {R"re((?m)^=[\w-]+)re", 4},
    {R"re(@use\s+)re", 4},
};
// The third entry takes a property behind two or more white space characters. The indented syntax
// writes such lines without braces or semicolons, yet nested SCSS and YAML match it too, so it
// weighs 2.
constexpr W kSassMedium[] = {
    {R"re(@import\s+)re", 2},
    {R"re(@extend\s+[.%])re", 3},
    {R"re((?m)^\s{2,}[a-z\-]+\s*:)re", 2},
    {R"re(@(each|for|if)\s+)re", 2},
    {R"re(@function\s+[\w-]+)re", 3},
};

constexpr std::string_view kScalaKeywords[] = {
    "def", "val", "var", "object", "trait", "sealed", "implicit", "lazy", "override", "abstract", "final",
    "match", "yield", "forsome", "type", "with", "given", "using", "export", "opaque", "extension", "derives",
};
constexpr std::string_view kScalaBuiltins[] = {
    "option", "some", "none", "either", "left", "right", "list", "seq", "vector", "map", "set", "tuple",
    "future", "promise", "try", "success", "failure", "stream", "lazylist", "range", "bigdecimal", "bigint",
    "ordering", "unit", "nothing", "any", "anyval", "anyref",
};
// `case class P(x: Int) extends Q` matches the case class entry (5) and the `class ... extends`
// entry (4), which also fits Java's `class A extends B`. The \b after `App` keeps `extends
// Application` out.
constexpr W kScalaStrong[] = {
    {R"re((?m)^\s*case\s+class\s+\w+)re", 5},
    {R"re((?m)^\s*sealed\s+trait\b)re", 5},
    {R"re((?m)\bimplicit\s+(val|def|class)\b)re", 5},
    {R"re((?m)^\s*object\s+\w+\s*(extends|\{))re", 4},
    {R"re(\bclass\s+\w+.*\bextends\s+\w+)re", 4},
    {R"re((?m)^\s*trait\s+\w+)re", 4},
    {R"re((?m)^\s*import\s+scala\.\w+)re", 4},
    {R"re(\bThisBuild\b)re", 4},
    {R"re(\blazy\s+val\s+\w+)re", 4},
    {R"re(\bextends\s+App\b)re", 5},
    {R"re((?m)^\s*given\s+\w+)re", 4},
};
// Square brackets tell Scala's generics: `List[Int]` matches here (3), while `List<Integer>` is
// left to kJavaMedium (2). `[<>]:` takes the type bounds `<:` and `>:`. `yield` is 2 and is shared
// with Python and JavaScript.
constexpr W kScalaMedium[] = {
    {R"re((?m)^\s*def\s+\w+\s*[(\[:])re", 3},
    {R"re((?m)^\s*val\s+\w+\s*[=:])re", 2},
    {R"re((?m)^\s*var\s+\w+\s*[=:])re", 2},
    {R"re(\bextends\s+\w+)re", 3},
    {R"re(\boverride\s+def\b)re", 3},
    {R"re(\bmatch\s*\{)re", 3},
    {R"re(\bextends\s+\w+\s+with\s+\w+)re", 2},
    {R"re(\bfor\s*\{)re", 2},
    {R"re(\b(Seq|Option|Either|Future|List|Map|Set|Vector)\s*\[)re", 3},
    {R"re(\bclassOf\s*\[)re", 3},
    {R"re(\bprivate\s*\[\w+\])re", 3},
    {R"re(\bcase\s+\w+\s*=>)re", 3},
    {R"re([<>]:\s*\w+)re", 2},
    {R"re((?m)^\s*type\s+\w+\s*=)re", 2},
    {R"re(\byield\s+)re", 2},
};
// Java and Kotlin share classes, `extends` or `val` with Scala, so their own marks count against
// it. The entries for `fun` and `data class` stand in kJavaNegative too, also at -5.
constexpr W kScalaNegative[] = {
    {R"re(\bpublic\s+static\s+void\s+main\b)re", -5},
    {R"re(@Override\b)re", -4},
    {R"re(\bfun\s+\w+)re", -5},
    {R"re(\bdata\s+class\s+\w+)re", -5},
};

constexpr std::string_view kScssKeywords[] = {
    "@mixin", "@include", "@extend", "@function", "@return", "@if", "@else", "@each", "@for", "@while",
    "@use", "@forward", "@import", "@at-root", "@debug", "@warn", "@error",
};
// Holds the whole of kSassBuiltins and adds map-merge and some list and string functions.
constexpr std::string_view kScssBuiltins[] = {
    "lighten", "darken", "saturate", "desaturate", "mix", "rgba", "hsla", "nth", "map-get", "map-merge",
    "percentage", "round", "ceil", "floor", "abs", "min", "max", "length", "append", "join", "unquote",
    "quote",
};
// `$gap: 4px` matches at any indent, as there is no ^ here, unlike in kSassStrong. `&` wants a
// selector sign next, as in `&:hover` or `&.on`, so `&&` and `&x` of C do not match. `#{$x}` is
// the interpolation of a single plain variable.
constexpr W kScssStrong[] = {
    {R"re(\$[\w-]+\s*:)re", 4},
    {R"re(@mixin\s+[\w-]+)re", 4},
    {R"re(@include\s+[\w-]+)re", 4},
    {R"re(@use\s+)re", 4},
    {R"re(@forward\s+)re", 4},
    {R"re(#\{\$\w+\})re", 5},
    {R"re(&[.:\[>~+])re", 3},
};
// The brace is only 1, being part of CSS, C and JSON too; but the indented Sass syntax has no
// block braces, so between those two languages it speaks for SCSS.
constexpr W kScssMedium[] = {
    {R"re(\{)re", 1},
    {R"re(@extend\s+[.%])re", 3},
    {R"re(@function\s+[\w-]+)re", 3},
    {R"re(@if\s+)re", 2},
    {R"re(@each\s+)re", 3},
    {R"re(@for\s+)re", 3},
    {R"re(@return\s)re", 3},
    {R"re((map-get|lighten|darken))re", 2},
};

constexpr std::string_view kShellKeywords[] = {
    "fi", "done", "esac", "elif", "then", "declare", "local", "readonly", "unset", "select", "until",
    "coproc", "function", "export", "source", "alias",
};
constexpr std::string_view kShellBuiltins[] = {
    "echo", "printf", "test", "getopts", "pushd", "popd", "dirs", "mapfile", "readarray", "compgen",
    "complete", "builtin", "command", "typeset", "ulimit", "umask",
};
// `source\s+[^\s=]` wants a file name, so the setting `source = x` fails on its equals sign. `case
// x in` and its closing `esac` are 5 each. `.*` stays within a line, so `in` must stand on the
// line of `case`, and `$(...)` must close where it opened.
constexpr W kShellStrong[] = {
    {R"re((?m)^\s*set\s+-[euxo])re", 4},
    {R"re((?m)^\s*export\s+\w+=)re", 4},
    {R"re(\$\(.*\))re", 3},
    {R"re(\b(fi|done|esac)\b)re", 5},
    {R"re(\bcase\s+.*\bin\b)re", 5},
    {R"re((?m)^\s*source\s+[^\s=])re", 4},
    {R"re((?m)^\s*function\s+\w+\s*\{)re", 4},
    {R"re((?m)^\s*(local|declare)\s+\w+)re", 4},
};
// The digit in `[12]?>` is optional, so a plain `>` matches, the end of an HTML tag included, for
// 2. The pipe entry also fits the second bar of `a || b`. `elif` is 2 here, but 5 in kPythonStrong
// when it starts a line.
constexpr W kShellMedium[] = {
    {R"re((?m)^\s*echo\s+["$'])re", 2},
    {R"re((?m)^\s*if\s+\[\[?\s)re", 3},
    {R"re((?m)^\s*for\s+\w+\s+in\s+)re", 3},
    {R"re(\|\s*\w+)re", 2},
    {R"re([12]?>)re", 2},
    {R"re(<<[-~]?\w+)re", 3},
    {R"re(\$\{\w+)re", 2},
    {R"re(\b(elif|then)\b)re", 2},
    {R"re(\btest\s+-[fdrwxs]\s)re", 2},
};
constexpr W kShellNegative[] = {
    {R"re((Get|Set|New|Remove)-\w+)re", -5},
};

constexpr std::string_view kCmdKeywords[] = {
    "if", "else", "for", "in", "do", "goto", "call", "exit", "setlocal", "endlocal", "set", "echo", "pause",
    "rem", "cls", "dir", "cd", "del", "copy", "move", "ren", "type", "not", "exist", "defined", "errorlevel",
    "equ", "neq", "lss", "leq", "gtr", "geq",
};
// Commands such as `set`, `echo`, `goto` and `copy` stand in kCmdKeywords as well, so one word can
// be found in both lists.
constexpr std::string_view kCmdBuiltins[] = {
    "echo", "set", "for", "if", "goto", "call", "pause", "exit", "cls", "dir", "cd", "del", "copy", "move",
    "ren", "type", "findstr", "find", "more", "sort", "tasklist", "taskkill", "xcopy", "robocopy", "mklink",
    "attrib", "icacls", "net", "sc", "reg", "wmic", "powershell", "cmd",
};
// Batch commands are not case-sensitive, so those entries carry the i flag, and `%NAME%` lists
// both cases itself. `@echo off` must fill its line and has the highest weight of the list, 6. The
// optional colon lets both `goto end` and `goto :eof` match.
constexpr W kCmdStrong[] = {
    {R"re((?mi)^\s*@echo\s+(off|on)\s*$)re", 6},
    {R"re(%[A-Za-z_]\w*%)re", 4},
    {R"re((?mi)^\s*set\s+/[pa]\b)re", 4},
    {R"re((?mi)^\s*if\s+(exist|not\s+exist|errorlevel|defined)\b)re", 4},
    {R"re((?mi)^\s*(setlocal|endlocal)\b)re", 5},
    {R"re((?mi)^\s*for\s+/[a-zA-Z]\s+)re", 4},
    {R"re((?mi)^\s*goto\s+:?\w+)re", 4},
};
// `rem` and `::` are the two ways to write a comment, and `!NAME!` is delayed expansion. A label
// such as `:retry` must be alone on its line. The comparison words have no i flag, so `EQU` counts
// and `equ` does not.
constexpr W kCmdMedium[] = {
    {R"re((?mi)^\s*echo\.\s*$)re", 2},
    {R"re((?mi)^\s*rem\s)re", 2},
    {R"re((?mi)^\:[a-zA-Z_]\w*\s*$)re", 3},
    {R"re([A-Z]:\\)re", 3},
    {R"re((?m)^\s*::)re", 2},
    {R"re((?mi)^\s*call\s+)re", 2},
    {R"re(![A-Za-z_]\w*!)re", 2},
    {R"re(\b(EQU|NEQ|LSS|LEQ|GTR|GEQ)\b)re", 3},
};
// `$x` and `${x}` are variables of shell, Perl and PowerShell; a batch file writes `%x%`, which is
// 4 in the strong list.
constexpr W kCmdNegative[] = {
    {R"re(\$\{?[A-Za-z_]\w*\}?)re", -4},
    {R"re(\b(Get|Set|New|Remove)-\w+)re", -4},
};

// `order`, `like`, `key`, `view` and `index` are everyday words as well, so the patterns below tie
// SQL's words to what follows them.
constexpr std::string_view kSqlKeywords[] = {
    "select", "insert", "update", "delete", "create", "alter", "drop", "table", "view", "index", "database",
    "schema", "join", "inner", "outer", "left", "right", "cross", "where", "having", "group", "order",
    "union", "intersect", "except", "exists", "between", "like", "distinct", "primary", "foreign", "key",
    "constraint", "references", "trigger", "procedure", "function", "cursor", "grant", "revoke", "commit",
    "rollback", "transaction", "begin",
};
constexpr std::string_view kSqlBuiltins[] = {
    "varchar", "integer", "bigint", "smallint", "decimal", "numeric", "float", "double", "boolean",
    "timestamp", "date", "time", "char", "text", "blob", "clob", "serial", "autoincrement", "identity",
};
// The SELECT entry must open its line; one in the middle, such as a subquery, is left to
// kSqlMedium. `SELECT id` matches both lists (5 and 2), `SELECT *` only this one. `UPDATE t SET `
// needs both of its words, so a sentence that starts with `update the` fails. The i flag admits
// lowercase SQL.
constexpr W kSqlStrong[] = {
    {R"re((?mi)^\s*SELECT\s+(DISTINCT\s+)?(\*|\w+))re", 5},
    {R"re((?i)\bCREATE\s+(TABLE|INDEX|VIEW|DATABASE|PROCEDURE|FUNCTION)\b)re", 5},
    {R"re((?i)\bINSERT\s+INTO\s+\w+)re", 4},
    {R"re((?i)\bALTER\s+TABLE\s+\w+)re", 5},
    {R"re((?i)\bDROP\s+(TABLE|INDEX|VIEW|DATABASE)\b)re", 4},
    {R"re((?i)\bUPDATE\s+\w+\s+SET\s)re", 4},
    {R"re((?i)\bBEGIN\s+(TRANSACTION|WORK)\b)re", 4},
};
// The join condition wants a dotted name on each side of the equals sign, as in `ON a.id = b.id`,
// because `on` and a word alone would match prose. `CASE` likewise needs `WHEN` right behind it,
// which leaves out the `case` of C.
constexpr W kSqlMedium[] = {
    {R"re((?i)\bSELECT\s+\w+)re", 2},
    {R"re((?i)\bWHERE\s+\w+)re", 3},
    {R"re((?i)\bGROUP\s+BY\b)re", 3},
    {R"re((?i)\bORDER\s+BY\b)re", 2},
    {R"re((?i)\b(INNER|LEFT|RIGHT|FULL|CROSS)\s+JOIN\b)re", 3},
    {R"re((?i)\bHAVING\s+)re", 3},
    {R"re((?i)\bCASE\s+WHEN\b)re", 3},
    {R"re((?i)\bUNION\s+(ALL\s+)?SELECT\b)re", 3},
    {R"re((?i)\bGRANT\s+\w+)re", 3},
    {R"re((?i)\bON\s+\w+\.\w+\s*=\s*\w+\.\w+)re", 3},
};
// These are signs of a text that only carries SQL or shares some words with it: a script with an
// import, a style sheet, Python with a def, or Markdown with a code fence. The fence is 4 in
// kMarkdownStrong.
constexpr W kSqlNegative[] = {
    {R"re((?m)^\s*import\s+[\w\{*].*\s+from\s+['"])re", -5},
    {R"re((?m)^\s*@(media|keyframes|layer)\b)re", -5},
    {R"re((?m)^\s*def\s+\w+\s*\()re", -4},
    {R"re((?m)^```)re", -5},
};

// Block names keep their `#`, `:` or `/` but not the brace before it, which the patterns below ask
// for.
constexpr std::string_view kSvelteKeywords[] = {
    "#if", "#each", "#await", "#snippet", "#key", ":else", ":then", ":catch", "/if", "/each", "/await",
    "/snippet", "/key",
};
constexpr std::string_view kSvelteBuiltins[] = {
    "$state", "$derived", "$effect", "$props", "$bindable", "$inspect", "$host", "onMount", "onDestroy",
    "beforeUpdate", "afterUpdate", "createEventDispatcher", "tick", "setContext", "getContext", "writable",
    "readable", "derived",
};
// One block hits several entries: `{#if x}` (5), `{:else}` (4) and `{/if}` (4). The `{:else` entry
// leaves its end open, so `{:else if` matches too. Runes need their parenthesis, so `$state(`
// counts and a variable written `$state` does not.
constexpr W kSvelteStrong[] = {
    {R"re(\{#if\s)re", 5},
    {R"re(\{#each\s)re", 5},
    {R"re(\{#await\s)re", 5},
    {R"re(\{:else)re", 4},
    {R"re(\{/if\})re", 4},
    {R"re(\{/each\})re", 4},
    {R"re(\$state\()re", 5},
    {R"re(\$derived\()re", 5},
    {R"re(\$effect\()re", 5},
    {R"re(\$props\()re", 5},
    {R"re(\{@(html|render|debug|const)\s)re", 4},
    {R"re(\{#(snippet|key)\s)re", 4},
};
// `on:click=` matches two entries, 3 each, while `on:click` without a handler matches just the
// first. `$:` must open its line and have white space behind it. `<svelte:head>` is 3 here and
// also fits the prefixed tag of kXmlStrong (4).
constexpr W kSvelteMedium[] = {
    {R"re(\bon:click\b)re", 3},
    {R"re(\bon:\w+=)re", 3},
    {R"re(\bbind:\w+)re", 3},
    {R"re(\btransition:\w+)re", 3},
    {R"re(\buse:\w+)re", 3},
    {R"re(<slot[\s>])re", 2},
    {R"re(\banimate:\w+)re", 2},
    {R"re((?m)^\s*\$:\s+)re", 3},
    {R"re(<svelte:\w+)re", 3},
    {R"re(\bclass:\w+=)re", 2},
};
// Vue's directives count against Svelte, and kVueNegative does the same the other way round with
// `{#if `, both at -4.
constexpr W kSvelteNegative[] = {
    {R"re(\bv-(if|for|model)=)re", -4},
};

constexpr std::string_view kSwiftKeywords[] = {
    "func", "guard", "let", "var", "protocol", "extension", "struct", "enum", "defer", "where", "repeat",
    "rethrows", "fallthrough", "associatedtype", "typealias", "operator", "inout", "indirect", "convenience",
    "required", "optional", "fileprivate", "open", "internal", "willset", "didset", "subscript", "deinit",
    "init", "weak", "unowned", "lazy",
};
constexpr std::string_view kSwiftBuiltins[] = {
    "print", "string", "array", "dictionary", "set", "int", "double", "float", "bool", "character",
    "uiviewcontroller", "uiview", "uibutton", "uilabel", "nsobject", "cgfloat", "cgrect", "cgpoint", "cgsize",
    "dispatchqueue", "urlsession", "codable", "encodable", "decodable", "identifiable", "hashable",
    "equatable",
};
// `if let x =` wants a plain name, so Rust's `if let Some(x) =` does not match. `struct Home:
// View` is 5 here and, at the start of a line, 2 in kSwiftMedium. `guard let x` also matches the
// shorter guard entry there (3).
constexpr W kSwiftStrong[] = {
    {R"re((?m)^\s*import\s+(Foundation|UIKit|SwiftUI|Combine|CoreData|MapKit|AVFoundation|CoreGraphics|AppKit)\b)re", 5},
    {R"re(\bguard\s+let\s+\w+)re", 5},
    {R"re(\b@(IBOutlet|IBAction|objc|escaping|Published|State|Binding|Observable|MainActor)\b)re", 5},
    {R"re(\bweak\s+var\s+)re", 4},
    {R"re(\bif\s+let\s+\w+\s*=)re", 4},
    {R"re((?m)^\s*(public\s+|internal\s+|private\s+)?actor\s+\w+)re", 5},
    {R"re(\bTask\s*\{)re", 4},
    {R"re((?m)^\s*@main\s+(struct|class)\s+\w+)re", 5},
    {R"re(\bstruct\s+\w+\s*:\s*(some\s+)?View\b)re", 5},
    {R"re(\basync\s+throws\b)re", 4},
};
// Some entries are shared: `func f(` is 3 here and 4 in kGoStrong, and `var x: Int` is 2 here and
// 4 in kKotlinStrong. `try?` and `try!` need their sign right after the word, so the plain `try`
// of other languages fails.
constexpr W kSwiftMedium[] = {
    {R"re((?m)^\s*func\s+\w+\s*\()re", 3},
    {R"re((?m)\bextension\s+\w+)re", 3},
    {R"re(\bguard\s+\w+)re", 3},
    {R"re(\boptional\s+func\b)re", 3},
    {R"re(\?\.\w+)re", 2},
    {R"re(\btry[?!]\s+)re", 3},
    {R"re(\bsome\s+\w+)re", 2},
    {R"re((?m)^\s*deinit\s*\{)re", 3},
    {R"re(\b(let|var)\s+\w+\s*:\s*\w+)re", 2},
    {R"re((?m)^\s*(struct|class|enum)\s+\w+\s*:\s*\w+)re", 2},
};
// Rust's `let x: i32` fits kSwiftMedium, so its `println!(` is set against Swift.
constexpr W kSwiftNegative[] = {
    {R"re(\bprintln!\s*\()re", -5},
};

// `[a.b]` and `[[a.b]]` need an entry each, because neither pattern admits the other number of
// brackets. A header must fill its line. The key entry asks for an opening double quote, so `name
// = "x"` matches and `name = x` does not.
constexpr W kTomlStrong[] = {
    {R"re((?m)^\s*\[[\w.\-]+\]\s*$)re", 5},
    {R"re((?m)^\s*\[\[[\w.\-]+\]\]\s*$)re", 5},
    {R"re((?m)^\s*[\w.\-]+\s*=\s*")re", 4},
};
// Booleans and dates are also values for which looks_like_toml() gives points. Nothing is asked
// behind the value, so a comment after it does no harm.
constexpr W kTomlMedium[] = {
    {R"re((?m)^\s*[\w.\-]+\s*=\s*(true|false)\b)re", 3},
    {R"re((?m)^\s*[\w.\-]+\s*=\s*\d{4}-\d{2}-\d{2})re", 3},
};
// The lookahead exempts the four bare words that are TOML values, the same four as in
// looks_like_toml(): `a = true` is no match, `a = b` is -4, and `a = f(x)` falls to the entry
// above it. The `\s*$` inside the lookahead keeps a name such as `truex` from being exempt.
constexpr W kTomlNegative[] = {
    {R"re((?m)^\s*[a-zA-Z_]\w*\s*:\s+\S)re", -4},
    // A value that is a name, a call or an index is an assignment of code, as is a hash rocket.
    {R"re((?m)^\s*[\w.\-]+\s*=\s*[a-zA-Z_][\w.]*\s*[\[(])re", -4},
    {R"re((?m)^\s*[\w.\-]+\s*=\s*(?!(true|false|inf|nan)\s*$)[a-zA-Z_]\w*\s*$)re", -4},
    {R"re(\s=>\s)re", -4},
};

constexpr std::string_view kTypescriptKeywords[] = {
    "interface", "type", "declare", "readonly", "enum", "satisfies", "keyof", "infer", "implements",
};
// Utility types in lowercase, so `Partial` is held as `partial`. `readonly` is in the keyword list
// too.
constexpr std::string_view kTypescriptBuiltins[] = {
    "readonly", "partial", "record", "pick", "omit", "required", "exclude", "extract", "nonnullable",
    "returntype", "instancetype", "parameters", "awaited", "uppercase", "lowercase", "capitalize",
};
// `const n: number = 1` matches the first entry (4), and `let u: User` the one that wants a
// capital after the colon (4). `x!.y` is the non-null assertion. `interface A`, `enum A {` and
// `namespace A {` also occur in C#, and kCppStrong has the same namespace regex at the same
// weight, 4.
constexpr W kTypescriptStrong[] = {
    {R"re(:\s*(string|number|boolean|void|any|never|unknown|undefined)\b)re", 4},
    {R"re((?m)\binterface\s+\w+)re", 4},
    {R"re((?m)\btype\s+\w+\s*=\s*)re", 4},
    {R"re((?m)\bdeclare\s+(const|function|class|module|type|interface))re", 5},
    {R"re((?m)^///\s*<reference\s)re", 5},
    {R"re(\b(keyof|infer|satisfies)\s+)re", 5},
    {R"re(\bas\s+(string|number|any|unknown|[A-Z]\w+)\b)re", 4},
    {R"re(\bas\s+const\b)re", 4},
    {R"re(\b(Readonly|Partial|Record|Pick|Omit|Required)<)re", 4},
    {R"re(\b(Exclude|Extract|NonNullable|ReturnType|InstanceType|Parameters)<)re", 4},
    {R"re((?m)^\s*import\s+type\s+)re", 5},
    {R"re((?m)^\s*export\s+type\s*\{)re", 5},
    {R"re(import\s*\{[^}]*\btype\s+\w+)re", 4},
    {R"re((?m)\benum\s+\w+\s*\{)re", 4},
    {R"re((?m)\bnamespace\s+\w+\s*\{)re", 4},
    {R"re((?m)\babstract\s+class\s+\w+)re", 4},
    {R"re(\w+!\.\w+)re", 4},
    {R"re(\(\s*\w+\s*:\s*[A-Z]\w+)re", 4},
    {R"re((?m)\b(const|let|var)\s+\w+\s*:\s*[A-Z][\w.]+)re", 4},
    {R"re(\bReact\.(FC|FunctionComponent|ComponentType|ReactElement|ReactNode|PropsWithChildren|Dispatch|SetStateAction)\b)re", 4},
    {R"re(\bJSX\.Element\b)re", 4},
    // The close of a destructured declaration with its type: `}: Props = ...`.
    {R"re((?m)^\s*\}\s*:\s*[A-Z]\w*(<[^>\n]*>)?\s*=)re", 4},
};
// `<[A-Z]\w*` takes the type parameter `<T>` and also a JSX tag such as `<App>`. The generic call
// entry wants a type name of two characters or more: `load<User>(` matches it, while `load<T>(`
// matches only the `<T>` entry (3). `React.FC<` is 3 here on top of 4 in the strong list.
constexpr W kTypescriptMedium[] = {
    {R"re(\bPromise<)re", 2},
    {R"re(<[A-Z]\w*(?:\s+extends\s+\w+)?>)re", 3},
    {R"re(\w+\?\s*:\s*(string|number|boolean|any|\w+))re", 3},
    {R"re(\|\s*(string|number|boolean|null|undefined)\b)re", 3},
    {R"re(:\s*\w+\[\])re", 2},
    {R"re((?m)\bfunction\s+\w+\s*<\w+)re", 3},
    {R"re(\bReact\.(FC|FunctionComponent|ComponentProps|ComponentType|ReactNode)<)re", 3},
    {R"re(\bimplements\s+\w+)re", 3},
    {R"re(\breadonly\s+\w+)re", 2},
    {R"re(\b\w+<[A-Z]\w+(?:\s*,\s*[A-Z]\w+)*>\s*\()re", 3},
    {R"re(\)\s*:\s*[A-Z]\w+)re", 2},
    {R"re(<(string|number|boolean|any|[A-Z]\w+)>\w+)re", 2},
    {R"re(\bextends\s+(string|number|boolean|object|[A-Z]\w+)\b)re", 2},
};
constexpr W kTypescriptNegative[] = {
    {R"re(\bfun\s+[\w<])re", 1},  // a Kotlin function
    {R"re((?m)^#include\s)re", 1},
    {R"re((?m)^#define\s)re", 1},
    {R"re((?m)^#(?:ifndef|ifdef|endif)\b)re", 1},
};

constexpr std::string_view kVueKeywords[] = {
    "v-if", "v-else", "v-else-if", "v-for", "v-model", "v-show", "v-bind", "v-on", "v-slot", "v-pre",
    "v-cloak", "v-once", "v-memo",
};
constexpr std::string_view kVueBuiltins[] = {
    "ref", "reactive", "computed", "watch", "watchEffect", "onMounted", "onUnmounted", "onBeforeMount",
    "onBeforeUnmount", "defineProps", "defineEmits", "defineExpose", "withDefaults", "nextTick", "provide",
    "inject",
};
// The sign after the name is part of most entries: `v-if=` ends in its equals sign, and `v-bind:`
// in the colon before its argument. `<script setup` wants `setup` as the first attribute, whereas
// the Vue test of looks_like_svelte() finds it behind other attributes as well.
constexpr W kVueStrong[] = {
    {R"re(\bv-if=)re", 5},
    {R"re(\bv-for=)re", 5},
    {R"re(\bv-model=)re", 5},
    {R"re(\bv-bind:)re", 4},
    {R"re(\bv-on:)re", 4},
    {R"re(<script\s+setup)re", 4},
    {R"re(\bdefineProps\b)re", 4},
    {R"re(\bdefineEmits\b)re", 4},
    {R"re(\bv-show=)re", 4},
    {R"re(\bv-slot)re", 4},
};
// `@click=` is short for `v-on:click=` and `:class=` for `v-bind:class=`. Nothing is asked before
// the colon, so the long form `v-bind:class=` matches `v-bind:` in the strong list (4) and
// `:class=` here (3).
constexpr W kVueMedium[] = {
    {R"re(<template\b)re", 3},
    {R"re(@click=)re", 3},
    {R"re(:class=)re", 3},
    {R"re(@(submit|input|change|keyup|keydown)=)re", 2},
    {R"re(:(style|value|disabled|key)=)re", 2},
    {R"re(<(Teleport|Transition|KeepAlive|Suspense)\b)re", 3},
    {R"re(\b(ref|reactive|computed|watch|onMounted)\s*\()re", 2},
    {R"re(\bdefineExpose\s*\()re", 2},
};
constexpr W kVueNegative[] = {
    {R"re(\{#(if|each|await)\s)re", -4},
};

// A tag with a prefix, `<a:b>`, is 4, and its closing tag is 2 in kXmlMedium. `<!ENTITY ` is in
// both lists, at 4 and 3. `xmlns` must be followed by its equals sign, so this entry takes a
// default namespace and not `xmlns:x=`.
constexpr W kXmlStrong[] = {
    {R"re(<\?xml\s+version=)re", 5},
    {R"re(\bxmlns\s*=)re", 5},
    {R"re(<!\[CDATA\[)re", 5},
    {R"re(<\w+:\w+[\s>])re", 4},
    {R"re(<!ENTITY\s+)re", 4},
};
// The first entry wants an attribute and a closing slash, as in `<a b="c"/>`; JSX has such tags
// too. The comment sign `<!--` is shared with HTML. Both weigh 2.
constexpr W kXmlMedium[] = {
    {R"re(<\w+\s+[^>]+/>)re", 2},
    {R"re(<!ENTITY\s+)re", 3},
    {R"re(<\?\w+\s+)re", 3},
    {R"re(<!--)re", 2},
    {R"re(</\w+:\w+>)re", 2},
};
// The i flag takes the HTML doctype in upper or lower case; the same line is 5 in kHtmlStrong.
constexpr W kXmlNegative[] = {
    {R"re((?i)<!DOCTYPE\s+html)re", -5},
};

constexpr W kYamlStrong[] = {
    {R"re((?m)^---\s*$)re", 4},
    {R"re(:\s*[|>][-+]?\s*$)re", 4},
    {R"re(!!\w+\s)re", 4},
};
// A key needs white space behind its colon, so `a: b` matches and `a:b` does not. `[&*]\w+` takes
// an anchor `&base` and its alias `*base`, and also a C pointer such as `*p`. `- x` is a list item
// in Markdown too, with 2 in both lists.
constexpr W kYamlMedium[] = {
    {R"re((?m)^\s*-\s+\S)re", 2},
    {R"re((?m)^\s*[a-zA-Z_][\w.\-]*\s*:\s)re", 2},
    {R"re([&*]\w+)re", 2},
};
// Variables of Sass and table headers of TOML. `[a.b]` alone on its line is -4 here and 5 in
// kTomlStrong.
constexpr W kYamlNegative[] = {
    {R"re((?m)^\s*\$[\w\-]+\s*:)re", -5},
    {R"re((?m)^\s*\[[\w.\-]+\]\s*$)re", -4},
};

// N comes from the array's own type, so the span's length follows when entries are added or
// removed. The arrays are at namespace scope and last as long as the program, which keeps the
// spans valid. C++ has no array of length zero, so a language without entries has `{}` in the
// table instead.
template <class T, std::size_t N>
constexpr std::span<const T> list(const T (&a)[N]) { return {a, N}; }

}  // namespace

// Rows are told apart by position, so their order must stay that of the languages; the names in
// the row comments are for the reader and the compiler does not check them. A row too many fails
// to compile, whereas a missing last row leaves an empty vocabulary in its place without an error.
const std::array<Vocabulary, kLanguageCount>& vocabularies() {
    // Within a row the order is keywords, builtins, strong, medium, negative. Neighbours of the
    // same element type, such as strong and medium, can be swapped without an error. The rows hold
    // spans over the arrays above, not copies. csv, jsonl and text are empty: no word or pattern
    // here speaks for them, but their rows keep the later ones in place.
    static const std::array<Vocabulary, kLanguageCount> table{{
        /* angular */ {list(kAngularKeywords), list(kAngularBuiltins), list(kAngularStrong), list(kAngularMedium), {}},
        /* c */ {list(kCKeywords), list(kCBuiltins), list(kCStrong), list(kCMedium), list(kCNegative)},
        /* clojure */ {list(kClojureKeywords), list(kClojureBuiltins), list(kClojureStrong), list(kClojureMedium), list(kClojureNegative)},
        /* cpp */ {list(kCppKeywords), list(kCppBuiltins), list(kCppStrong), list(kCppMedium), {}},
        /* csharp */ {list(kCsharpKeywords), list(kCsharpBuiltins), list(kCsharpStrong), list(kCsharpMedium), list(kCsharpNegative)},
        /* css */ {list(kCssKeywords), list(kCssBuiltins), list(kCssStrong), list(kCssMedium), list(kCssNegative)},
        /* csv */ {{}, {}, {}, {}, {}},
        /* dart */ {list(kDartKeywords), list(kDartBuiltins), list(kDartStrong), list(kDartMedium), {}},
        /* dockerfile */ {list(kDockerfileKeywords), {}, list(kDockerfileStrong), list(kDockerfileMedium), list(kDockerfileNegative)},
        /* email */ {{}, {}, list(kEmailStrong), list(kEmailMedium), list(kEmailNegative)},
        /* go */ {list(kGoKeywords), list(kGoBuiltins), list(kGoStrong), list(kGoMedium), list(kGoNegative)},
        /* html */ {list(kHtmlKeywords), {}, list(kHtmlStrong), list(kHtmlMedium), list(kHtmlNegative)},
        /* java */ {list(kJavaKeywords), list(kJavaBuiltins), list(kJavaStrong), list(kJavaMedium), list(kJavaNegative)},
        /* javascript */ {list(kJavascriptKeywords), list(kJavascriptBuiltins), list(kJavascriptStrong), list(kJavascriptMedium), list(kJavascriptNegative)},
        /* jinja */ {list(kJinjaKeywords), list(kJinjaBuiltins), list(kJinjaStrong), list(kJinjaMedium), {}},
        /* jsonl */ {{}, {}, {}, {}, {}},
        /* json */ {{}, {}, list(kJsonStrong), list(kJsonMedium), list(kJsonNegative)},
        /* kotlin */ {list(kKotlinKeywords), list(kKotlinBuiltins), list(kKotlinStrong), list(kKotlinMedium), list(kKotlinNegative)},
        /* markdown */ {{}, {}, list(kMarkdownStrong), list(kMarkdownMedium), list(kMarkdownNegative)},
        /* nginx */ {list(kNginxKeywords), list(kNginxBuiltins), list(kNginxStrong), list(kNginxMedium), list(kNginxNegative)},
        /* objectivec */ {list(kObjectivecKeywords), list(kObjectivecBuiltins), list(kObjectivecStrong), list(kObjectivecMedium), list(kObjectivecNegative)},
        /* objectivecpp */ {list(kObjectivecppKeywords), list(kObjectivecppBuiltins), list(kObjectivecppStrong), list(kObjectivecppMedium), {}},
        /* perl */ {list(kPerlKeywords), list(kPerlBuiltins), list(kPerlStrong), list(kPerlMedium), {}},
        /* php */ {list(kPhpKeywords), list(kPhpBuiltins), list(kPhpStrong), list(kPhpMedium), {}},
        /* powershell */ {list(kPowershellKeywords), list(kPowershellBuiltins), list(kPowershellStrong), list(kPowershellMedium), list(kPowershellNegative)},
        /* prompt */ {{}, {}, list(kPromptStrong), list(kPromptMedium), list(kPromptNegative)},
        /* python */ {list(kPythonKeywords), list(kPythonBuiltins), list(kPythonStrong), list(kPythonMedium), list(kPythonNegative)},
        /* ruby */ {list(kRubyKeywords), list(kRubyBuiltins), list(kRubyStrong), list(kRubyMedium), list(kRubyNegative)},
        /* rust */ {list(kRustKeywords), list(kRustBuiltins), list(kRustStrong), list(kRustMedium), list(kRustNegative)},
        /* sass */ {list(kSassKeywords), list(kSassBuiltins), list(kSassStrong), list(kSassMedium), {}},
        /* scala */ {list(kScalaKeywords), list(kScalaBuiltins), list(kScalaStrong), list(kScalaMedium), list(kScalaNegative)},
        /* scss */ {list(kScssKeywords), list(kScssBuiltins), list(kScssStrong), list(kScssMedium), {}},
        /* shell */ {list(kShellKeywords), list(kShellBuiltins), list(kShellStrong), list(kShellMedium), list(kShellNegative)},
        /* cmd */ {list(kCmdKeywords), list(kCmdBuiltins), list(kCmdStrong), list(kCmdMedium), list(kCmdNegative)},
        /* sql */ {list(kSqlKeywords), list(kSqlBuiltins), list(kSqlStrong), list(kSqlMedium), list(kSqlNegative)},
        /* svelte */ {list(kSvelteKeywords), list(kSvelteBuiltins), list(kSvelteStrong), list(kSvelteMedium), list(kSvelteNegative)},
        /* swift */ {list(kSwiftKeywords), list(kSwiftBuiltins), list(kSwiftStrong), list(kSwiftMedium), list(kSwiftNegative)},
        /* text */ {{}, {}, {}, {}, {}},
        /* toml */ {{}, {}, list(kTomlStrong), list(kTomlMedium), list(kTomlNegative)},
        /* typescript */ {list(kTypescriptKeywords), list(kTypescriptBuiltins), list(kTypescriptStrong), list(kTypescriptMedium), list(kTypescriptNegative)},
        /* vue */ {list(kVueKeywords), list(kVueBuiltins), list(kVueStrong), list(kVueMedium), list(kVueNegative)},
        /* xml */ {{}, {}, list(kXmlStrong), list(kXmlMedium), list(kXmlNegative)},
        /* yaml */ {{}, {}, list(kYamlStrong), list(kYamlMedium), list(kYamlNegative)},
    }};
    // The table is static, so the reference stays valid after the return and each call gives the
    // same object.
    return table;
}

}  // namespace vornalith::langdetect

// Java and Kotlin: declared types, methods and packages; Kotlin build scripts by their project,
// plugins, subprojects and tasks.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

// Finds declarations in Java and Kotlin text with regexes, collects them as weighted name
// candidates and leaves the choice to a ranking helper. Kotlin text is first tested for
// build-script markers; a script is searched for its project, plugins, subprojects, tasks and
// functions, and if that gives no name it is read as ordinary source. Java runs in two rounds, and
// methods are searched only when the package, types and static imports gave no name.
constexpr std::string_view kGradleMarkers[] = {
    "plugins {",      "plugins{",   "dependencies {", "dependencies{", "rootProject.name",
    "pluginManagement", "buildscript {", "buildscript{", "tasks.register", "kotlin {",
    "kotlin{",        "sourceSets {", "sourceSets{"};

// Compared with the last dotted part of a plugin id, so com.acme.application is dropped just as
// application is.
constexpr std::string_view kGradleIgnoredPluginIds[] = {"java", "application", "maven-publish", "signing"};
// Standard tasks that many builds share, so they do not tell one script from another.
constexpr std::string_view kGradleIgnoredTasks[] = {"clean", "build", "test", "jar", "check", "assemble"};
// A build script's entry point names nothing.
constexpr std::string_view kMainOnly[] = {"main"};
// Handed to the ranker and not to the single searches, so the list covers type and package names
// as well as functions.
constexpr std::string_view kKotlinIgnoredNames[] = {
    "main",    "init",     "setup",   "run",       "start",    "new",    "default", "handle",  "index",
    "app",     "mod",      "test",    "self",      "this",     "invoke", "apply",   "onCreate", "onStart",
    "onResume", "onPause", "onStop",  "onDestroy", "toString", "hashCode", "equals", "copy",   "component1"};

// A plain substring search, so a marker counts wherever it stands, even in a comment or a string.
// Block openers are listed with and without the space because white space is not normalised.
bool is_gradle_script(std::string_view content) {
    for (std::string_view marker : kGradleMarkers) {
        if (content.find(marker) != std::string_view::npos) return true;
    }
    return false;
}

// A description of 3 to 80 characters is returned at once and skips the ranking. Without one,
// weights run from 10 for the root project name down to 6 for top-level functions.
RawName kotlin_build_script_name(std::string_view content) {
    static const Regex description = Regex::must(R"re((?m)^\s*description\s*=\s*"([^"]{3,80})")re");
    static const Regex root_project = Regex::must(R"re((?m)rootProject\.name\s*=\s*"([^"]+)")re");
    static const Regex plugin_id = Regex::must(R"re((?m)\bid\s*\(\s*"([^"]+)")re");
    static const Regex subproject = Regex::must(R"re((?m)project\s*\(\s*"[:]?([^"]+)")re");
    static const Regex task = Regex::must(R"re((?m)tasks\.(?:register|named)\s*(?:<[^>]+>)?\s*\(\s*"([^"]+)")re");
    static const Regex function = Regex::must(R"((?m)^fun\s+([a-zA-Z_][a-zA-Z0-9_]*)\s*\()");

    if (auto text = scan::first_group(description, content)) return text;
    std::vector<NameCandidate> candidates;
    if (auto project = scan::first_group(root_project, content)) candidates.push_back({*project, 10});
    scan::each_match(plugin_id, content, 4, [&](const scan::Captures& c) {
        // com.acme.shop gives shop; a last part of a single character is dropped.
        std::string_view id = scan::after_last(c.str(1), ".");
        if (!scan::one_of(id, kGradleIgnoredPluginIds) && id.size() >= 2) candidates.push_back({std::string(id), 8});
    });
    scan::each_match(subproject, content, 4, [&](const scan::Captures& c) {
        // For ":core:api" the pattern takes off the leading colon and after_last the parent path,
        // which leaves api.
        std::string_view path = scan::after_last(c.str(1), ":");
        if (!path.empty()) candidates.push_back({std::string(path), 7});
    });
    scan::collect(candidates, task, content, 4, 7, kGradleIgnoredTasks);
    scan::collect(candidates, function, content, 3, 6, kMainOnly);
    return pick_ranked_name(candidates, {});
}

RawName kotlin_source_name(std::string_view content) {
    static const Regex jvm_name = Regex::must(R"re((?m)^@file:\s*JvmName\(\s*"([^"]+)")re");
    // Only modifiers may stand between the line start and the keyword, so indented nested types
    // are left out. The name must begin with a capital.
    static const Regex type = Regex::must(
        R"((?m)^(?:(?:public|private|internal|protected|abstract|open|sealed|data|inner|value|expect|actual)\s+)*(?:class|interface|object|enum\s+class)\s+([A-Z][a-zA-Z0-9_]*))");
    // The white space after the annotation may be a line break, so the annotation can stand on its
    // own line. Such a function can also match the general function pattern and enter the list
    // twice, with weights 8 and 7.
    static const Regex composable =
        Regex::must(R"((?m)@Composable\s+(?:(?:public|private|internal)\s+)?fun\s+([A-Z][a-zA-Z0-9_]*))");
    static const Regex type_alias =
        Regex::must(R"((?m)^(?:(?:public|internal|private)\s+)?typealias\s+([A-Z][a-zA-Z0-9_]*))");
    // fun String.toSlug() gives toSlug: the receiver type must be matched to reach the name, but
    // it is not captured.
    static const Regex extension_function = Regex::must(
        R"((?m)^(?:(?:public|private|internal|protected|override|suspend|inline|operator|expect|actual)\s+)*fun\s+(?:[A-Z][a-zA-Z0-9_<>?., ]*)\.\s*([a-zA-Z_][a-zA-Z0-9_]*))");
    static const Regex function = Regex::must(
        R"((?m)^(?:(?:public|private|internal|protected|override|suspend|inline|operator|expect|actual)\s+)*fun\s+([a-zA-Z_][a-zA-Z0-9_]*)\s*[\(<])");
    static const Regex package = Regex::must(R"((?m)^package\s+([\w.]+))");

    std::vector<NameCandidate> candidates;
    if (auto name = scan::first_group(jvm_name, content)) candidates.push_back({*name, 10});
    scan::collect(candidates, type, content, 4, 9);
    scan::collect(candidates, composable, content, 4, 8);
    scan::collect(candidates, type_alias, content, 3, 8);
    scan::collect(candidates, extension_function, content, 4, 7);
    scan::collect(candidates, function, content, 4, 7);
    // Only the last part is used, so com.acme.billing gives billing, with the lowest weight in
    // this function.
    if (auto name = scan::first_group(package, content)) {
        std::string_view last = scan::after_last(*name, ".");
        if (!last.empty()) candidates.push_back({std::string(last), 5});
    }
    return pick_ranked_name(candidates, kKotlinIgnoredNames);
}

}  // namespace

RawName name_from_java(std::string_view content) {
    static const Regex package = Regex::must(R"((?m)^package\s+([\w.]+)\s*;)");
    static const Regex type = Regex::must(
        R"((?m)^(?:@\w+(?:\([^)]*\))?\s+)*(?:public\s+)?(?:abstract\s+|final\s+|sealed\s+|static\s+)?(?:class|interface|enum|record|@interface)\s+([A-Za-z_]\w*))");
    // import static com.acme.Rates.of; gives Rates, the class that owns the imported member.
    static const Regex static_import = Regex::must(R"((?m)^import\s+static\s+[\w.]+\.([A-Z]\w*)\.)");
    // Asks for indentation, public or protected, and a return type before the name, so
    // constructors and private methods do not match.
    static const Regex method = Regex::must(
        R"((?m)^\s+(?:public|protected)\s+(?:static\s+)?(?:final\s+)?(?:synchronized\s+)?(?:<[^>]+>\s+)?(?:\w[\w<>,?\[\]\s]*)\s+([a-zA-Z_]\w*)\s*\()");

    std::vector<NameCandidate> candidates;
    if (auto name = scan::first_group(package, content)) {
        // The last two parts say the most: com.example.billing.api names "billing-api".
        std::string_view full = *name;
        std::size_t last_dot = full.rfind('.');
        std::string part;
        // A package without a dot has no parent part to join, so it stands alone.
        if (last_dot == std::string_view::npos) {
            part = full;
        } else {
            std::string_view head = full.substr(0, last_dot);
            part = std::string(scan::after_last(head, ".")) + "-" + std::string(full.substr(last_dot + 1));
        }
        if (!part.empty()) candidates.push_back({part, 5});
    }
    scan::collect(candidates, type, content, 3, 9);
    scan::each_match(static_import, content, 2, [&](const scan::Captures& c) {
        if (!is_generic_name(c.str(1))) candidates.push_back({std::string(c.str(1)), 4});
    });
    // Returning here keeps method names from competing with types. If the ranking finds nothing,
    // the candidates so far stay in the list and are ranked again together with the methods.
    if (auto name = rank_candidates(candidates)) return name;
    scan::each_match(method, content, 3, [&](const scan::Captures& c) {
        if (!is_generic_name(c.str(1))) candidates.push_back({std::string(c.str(1)), 6});
    });
    return rank_candidates(candidates);
}

// Without the marker test, a build script would be read for declarations alone, and its project
// name, plugins and tasks would be missed.
RawName name_from_kotlin(std::string_view content) {
    if (is_gradle_script(content)) {
        if (auto name = kotlin_build_script_name(content)) return name;
    }
    return kotlin_source_name(content);
}

}  // namespace vornalith::langnaming

// Scala: types, package objects, type members, methods and the package, ranked by weight.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

// Handed to the final ranking, so these words are matched against candidates of each kind, not
// just against methods.
constexpr std::string_view kScalaIgnoredNames[] = {
    "main",  "init", "setup", "run",     "start",    "new",     "default",  "handle",   "index",  "app",  "mod",
    "test",  "self", "this",  "apply",   "unapply",  "toString", "hashCode", "equals",  "copy",   "canEqual"};

}  // namespace

RawName name_from_scala(std::string_view content) {
    using scan::Regex;
    // No indentation is allowed before the declaration, which keeps nested types out; modifiers
    // may repeat in any order, as in `private[db] sealed trait Store`.
    static const Regex type = Regex::must(
        R"((?m)^(?:(?:abstract|sealed|final|implicit|lazy|private(?:\[\w+\])?|protected(?:\[\w+\])?|override)\s+)*(?:case\s+)?(?:class|trait|object)\s+([A-Z][a-zA-Z0-9_]*))");
    static const Regex package_object = Regex::must(R"((?m)^package\s+object\s+([a-zA-Z_][a-zA-Z0-9_]*))");
    // Unlike types and methods, type members may be indented, since they usually stand inside a
    // trait or object.
    static const Regex type_member =
        Regex::must(R"((?m)^[ \t]*(?:(?:private|protected|override)\s+)*type\s+([A-Z][a-zA-Z0-9_]*))");
    static const Regex method = Regex::must(
        R"((?m)^(?:(?:private(?:\[\w+\])?|protected(?:\[\w+\])?|override|implicit|final|lazy)\s+)*def\s+([a-zA-Z_][a-zA-Z0-9_]*))");
    static const Regex package = Regex::must(R"((?m)^package\s+([\w.]+))");

    std::vector<NameCandidate> candidates;
    scan::collect(candidates, type, content, 4, 9);
    if (auto name = scan::first_group(package_object, content)) candidates.push_back({*name, 8});
    scan::collect(candidates, type_member, content, 3, 8);
    scan::collect(candidates, method, content, 4, 7);
    if (auto name = scan::first_group(package, content)) {
        // "com.example.billing" gives "billing". The view points into the string held by `name`,
        // so it must be copied into the candidate before this block ends.
        std::string_view last = scan::after_last(*name, ".");
        if (!last.empty()) candidates.push_back({std::string(last), 5});
    }
    return pick_ranked_name(candidates, kScalaIgnoredNames);
}

}  // namespace vornalith::langnaming

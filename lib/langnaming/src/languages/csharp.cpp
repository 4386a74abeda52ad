// C#: type declarations, public methods and the last namespace segment, ranked by weight.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

// Types weigh 9, methods 7 and the namespace 5, so the namespace counts when neither of the others
// yields a better candidate.
RawName name_from_csharp(std::string_view content) {
    using scan::Regex;
    static constexpr std::string_view kIgnored[] = {"Main",   "Program",  "Startup",     "App",    "Test",     "Tests",
                                                "ToString", "GetHashCode", "Equals", "Dispose", "Configure"};
    // Leading blanks are allowed because types often sit indented inside a namespace block.
    static const Regex type = Regex::must(
        R"((?m)^[ \t]*(?:(?:public|private|protected|internal|static|abstract|sealed|partial|readonly)\s+)*(?:class|interface|struct|enum|record)\s+([A-Z][a-zA-Z0-9_]*))");
    // An access modifier and a return type are both required. Private methods are therefore left
    // out, and so are constructors: "public Order(" has no separate return type.
    static const Regex method = Regex::must(
        R"((?m)^[ \t]*(?:public|protected|internal)\s+(?:static\s+)?(?:async\s+)?(?:override\s+)?[\w<>\[\]?]+\s+([A-Z][a-zA-Z0-9_]*)\s*[(<])");
    static const Regex name_space = Regex::must(R"((?m)^namespace\s+([\w.]+))");

    std::vector<NameCandidate> candidates;
    scan::collect(candidates, type, content, 4, 9, kIgnored);
    scan::collect(candidates, method, content, 4, 7, kIgnored);
    if (auto name = scan::first_group(name_space, content)) {
        // "Shop.Orders.Billing" gives "Billing". The ignore list applies to this segment too, so
        // "Shop.Tests" adds nothing.
        std::string_view last = scan::after_last(*name, ".");
        if (!last.empty() && !scan::one_of(last, kIgnored)) candidates.push_back({std::string(last), 5});
    }
    return pick_ranked_name(candidates, {});
}

}  // namespace vornalith::langnaming

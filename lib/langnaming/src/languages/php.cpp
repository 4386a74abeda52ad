// PHP: class-like declarations, top-level functions and the last namespace segment.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

// Collects class-like declarations with weight 9, functions with 7 and the last namespace part
// with 5, then lets a ranking helper choose. Names on the ignore list are dropped before ranking,
// so the ranker gets an empty list.
RawName name_from_php(std::string_view content) {
    using scan::Regex;
    static constexpr std::string_view kIgnored[] = {"Test", "Tests", "TestCase", "ServiceProvider", "Facade",
                                                "main", "index", "register", "boot",            "handle"};
    static const Regex class_like =
        Regex::must(R"((?m)^(?:abstract\s+|final\s+|readonly\s+)*(?:class|interface|trait|enum)\s+([A-Z]\w+))");
    // The keyword must open the line, so indented functions and methods with a visibility modifier
    // are left out.
    static const Regex function = Regex::must(R"((?m)^function\s+([a-zA-Z_]\w+)\s*\()");
    static const Regex name_space = Regex::must(R"((?m)^namespace\s+([A-Za-z_][\w\\]+))");

    std::vector<NameCandidate> candidates;
    scan::collect(candidates, class_like, content, 4, 9, kIgnored);
    scan::collect(candidates, function, content, 4, 7, kIgnored);
    // App\Billing gives Billing; the separator is a single backslash, escaped in the literal.
    if (auto name = scan::first_group(name_space, content)) {
        std::string_view last = scan::after_last(*name, "\\");
        if (!last.empty() && !scan::one_of(last, kIgnored)) candidates.push_back({std::string(last), 5});
    }
    return pick_ranked_name(candidates, {});
}

}  // namespace vornalith::langnaming

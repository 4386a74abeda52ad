// Perl: the module name of the POD documentation, else subroutines, subtests, the package and
// imported modules by weight.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

// Returns the documented module name at once if the text has a usable NAME section. Otherwise
// regexes collect subroutines, subtest titles, the package and imported modules as candidates with
// weights from 9 down to 4, and a ranking helper picks one. The ignore list is applied while
// collecting, not by the ranker, and subtest titles are not held against it.
constexpr std::string_view kPerlIgnoredNames[] = {
    "main",  "new",      "init",  "import", "AUTOLOAD", "DESTROY", "BEGIN", "END",    "strict",
    "warnings", "utf8",  "vars",  "Exporter", "Carp",   "Data",    "Base",  "More",   "Most",
    "Config", "File",    "Path",  "Getopt", "POSIX",    "Fcntl",   "constant", "parent", "lib"};

bool ignored(std::string_view name) { return scan::one_of(name, kPerlIgnoredNames); }

// "My::Module::Parser - parse the input" names "My-Module-Parser".
RawName pod_name(std::string_view content) {
    // The name may follow after blank lines, and the captured line must have at least two
    // characters.
    static const Regex pod = Regex::must(R"((?m)^=head1\s+NAME\s*\n+\s*(\S.+)$)");
    auto c = pod.captures(content);
    if (!c) return std::nullopt;
    std::string_view value = trim_space(c->str(1));
    // Without " - " find gives npos, and substr then keeps the whole line as the module name.
    std::string_view module = trim_space(value.substr(0, value.find(" - ")));
    // An overlong line is more likely prose than a module name, so the caller goes on to the
    // weighted search.
    if (module.empty() || module.size() > 60) return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < module.size(); ++i) {
        // Both colons are consumed for one hyphen: the inner increment skips the second. At the
        // last character compare sees a single byte, which cannot equal the pair.
        if (module.compare(i, 2, "::") == 0) {
            name += '-';
            ++i;
        } else {
            name += module[i];
        }
    }
    return name;
}

}  // namespace

RawName name_from_perl(std::string_view content) {
    static const Regex subroutine = Regex::must(R"((?m)^sub\s+([a-zA-Z_]\w*))");
    static const Regex subtest = Regex::must(R"re((?m)subtest\s+['"]([^'"]{3,50})['"]\s*=>)re");
    static const Regex package = Regex::must(R"((?m)^package\s+([\w:]+))");
    static const Regex use = Regex::must(R"((?m)^use\s+([A-Z][\w:]+))");

    if (auto name = pod_name(content)) return name;
    std::vector<NameCandidate> candidates;
    scan::each_match(subroutine, content, 4, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        // A leading underscore marks an internal subroutine by Perl convention.
        if (!ignored(name) && !name.starts_with('_')) candidates.push_back({std::string(name), 9});
    });
    scan::collect(candidates, subtest, content, 3, 8);
    if (auto path = scan::first_group(package, content)) {
        // Acme::Shop::Cart names "Shop-Cart".
        std::string_view full = *path;
        std::size_t last = full.rfind("::");
        std::string name = last == std::string_view::npos
                               ? std::string(full)
                               : std::string(scan::after_last(full.substr(0, last), "::")) + "-" +
                                     std::string(full.substr(last + 2));
        // The joined name is what gets tested, so a plain main is dropped while Data::Cart
        // survives as Data-Cart.
        if (!name.empty() && !ignored(name)) candidates.push_back({name, 5});
    }
    scan::each_match(use, content, 3, [&](const scan::Captures& c) {
        std::string_view name = scan::after_last(c.str(1), "::");
        if (!ignored(name)) candidates.push_back({std::string(name), 4});
    });
    return pick_ranked_name(candidates, {});
}

}  // namespace vornalith::langnaming

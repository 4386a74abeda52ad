// Clojure: a project file by its project; other files by records, types, protocols and macros,
// then tests and multimethods, functions, the namespace, and plain vars last.
#include <algorithm>

#include "extractors.h"
#include "languages/scan.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

// Collects weighted candidates in order of preference, sorts them and returns the first that is
// not an entry point. A project declaration bypasses all of this.
RawName name_from_clojure(std::string_view content) {
    using scan::Regex;
    static constexpr std::string_view kTest[] = {"test"};
    static constexpr std::string_view kEntryPoints[] = {"main", "-main"};
    static const Regex project = Regex::must(R"((?m)\(defproject\s+([\w.\-/]+))");
    static const Regex record = Regex::must(R"((?m)\(defrecord\s+([A-Z][\w\-]*))");
    static const Regex type = Regex::must(R"((?m)\(deftype\s+([A-Z][\w\-]*))");
    static const Regex protocol = Regex::must(R"((?m)\(defprotocol\s+([A-Z][\w\-]*))");
    static const Regex macro = Regex::must(R"((?m)\(defmacro\s+([\w\-?!]+))");
    static const Regex test = Regex::must(R"((?m)\(deftest\s+([\w\-?!]+))");
    static const Regex multimethod = Regex::must(R"((?m)\(defmulti\s+([\w\-?!]+))");
    static const Regex function = Regex::must(R"((?m)\(defn-?\s+([\w\-?!]+))");
    static const Regex name_space = Regex::must(R"((?m)\(ns\s+([\w.\-]+))");
    // Whitespace must follow "def" directly, which keeps "(defn" and "(defmacro" from matching as
    // plain vars.
    static const Regex var = Regex::must(R"((?m)\(def\s+([\w\-?!]+))");

    // A project name may carry a group before a slash: "team/web-app" gives "web-app".
    if (auto name = scan::first_group(project, content)) return std::string(scan::after_last(*name, "/"));

    std::vector<NameCandidate> candidates;
    scan::collect(candidates, record, content, 3, 9);
    scan::collect(candidates, type, content, 3, 9);
    scan::collect(candidates, protocol, content, 3, 9);
    scan::collect(candidates, macro, content, 2, 9);
    scan::collect(candidates, test, content, 3, 8, kTest);
    scan::collect(candidates, multimethod, content, 3, 8, kEntryPoints);
    scan::collect(candidates, function, content, 3, 7, kEntryPoints);
    // The last segment stands for the namespace, so "shop.orders" adds "orders" with weight 5. The
    // segment is copied into the candidate, which must outlive ns.
    if (auto ns = scan::first_group(name_space, content)) {
        std::string_view last = scan::after_last(*ns, ".");
        if (!last.empty()) candidates.push_back({std::string(last), 5});
    }
    bool has_strong = false;
    for (const auto& c : candidates) has_strong = has_strong || c.weight >= 6;
    // Vars are searched for when nothing of weight 6 or more was found, that is, with at most a
    // namespace in the list. Their weight of 4 puts them behind that namespace, so a var wins if
    // there is no namespace or if its last segment is "main" and is passed over below.
    if (!has_strong) scan::collect(candidates, var, content, 2, 4);

    // The sort must be stable: equal weights keep the order of collection, so a record comes
    // before a macro although both weigh 9.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const NameCandidate& a, const NameCandidate& b) { return a.weight > b.weight; });
    for (const auto& c : candidates) {
        std::string lowered = text::to_lower(c.name);
        // Needed besides the ignore lists above, since the test, namespace and var steps do not
        // exclude "main". The comparison is on the lowered name, but the name is returned as
        // written.
        if (lowered != "main" && lowered != "-main") return c.name;
    }
    return std::nullopt;
}

}  // namespace vornalith::langnaming

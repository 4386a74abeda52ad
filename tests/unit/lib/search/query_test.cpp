/*
 * Checks how build_search_query turns typed text and flags into search terms, a glob or a regex,
 * and which forms of the text it keeps. Plain text is split at Unicode white space and
 * lower-cased, while a glob or a regex stays one term with its case untouched.
 */
#include "search/query.h"

#include <gtest/gtest.h>

using namespace vornalith::search;

struct QueryCase {
    const char* typed;
    QueryFlags flags;
    std::vector<std::string> terms;
    bool is_glob;
};

TEST(SearchQuery, TermsAndGlobDetection) {
    // A star or question mark anywhere makes a glob, but brackets and braces count only when both
    // halves are present, in either order: "]a[" is a glob and "a[b" is not. The regex flag
    // switches glob detection off.
    const QueryCase cases[] = {
        {"a   b", {}, {"a", "b"}, false},
        {"A b", {}, {"a", "b"}, false},
        {"Notes", {.case_sensitive = true}, {"Notes"}, false},
        {"  \u00A0\u2003 ", {}, {}, false},  // Unicode spaces only
        {"", {}, {}, false},
        {"x\u3000y", {}, {"x", "y"}, false},  // ideographic space separates terms
        {"plan plan", {}, {"plan", "plan"}, false},  // duplicates kept
        {"\u00C9T\u00C9", {}, {"\u00E9t\u00E9"}, false},
        {"*.md", {}, {"*.md"}, true},
        {"file?", {}, {"file?"}, true},
        {"[ab]x", {}, {"[ab]x"}, true},
        {"]a[", {}, {"]a["}, true},
        {"{a,b}", {}, {"{a,b}"}, true},
        {"A*.MD", {}, {"A*.MD"}, true},  // kept as typed
        {"a[b", {}, {"a[b"}, false},
        {"x}", {}, {"x}"}, false},
        {"*.md", {.use_regex = true}, {"*.md"}, false},
        {" Foo(Bar) ", {.use_regex = true}, {"Foo(Bar)"}, false},
        {" ", {.use_regex = true}, {}, false},
    };
    for (const auto& c : cases) {
        const auto q = build_search_query(c.typed, c.flags);
        EXPECT_EQ(q.terms, c.terms) << c.typed;
        EXPECT_EQ(q.is_glob, c.is_glob) << c.typed;
        EXPECT_EQ(q.use_regex, c.flags.use_regex) << c.typed;
    }
}

TEST(SearchQuery, RawIsTrimmedAndNormalizedLowerCasedUnlessCaseSensitive) {
    // Trimming removes tabs and newlines too, and the raw text keeps its case. Lower-casing
    // reaches beyond ASCII, so Ä becomes ä.
    auto q = build_search_query("\t Ärger Plan \n", {});
    EXPECT_EQ(q.raw, "Ärger Plan");
    EXPECT_EQ(q.normalized, "ärger plan");
    q = build_search_query("Ärger", {.case_sensitive = true});
    EXPECT_EQ(q.normalized, "Ärger");
}

// libFuzzer target: the first byte picks the flags, the bytes up to the first NUL are the query and
// the rest is a text (its first line also serves as a file name). Fragments must cover their text
// exactly, find ranges must be increasing and inside the text, and a literal ASCII query must find
// the same ranges through the literal scan as through the engine with the query escaped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "glob.h"
#include "ignore.h"
#include "scoring.h"
#include "search/content.h"
#include "search/find_scan.h"
#include "search/query.h"
#include "text/unicode.h"
#include "words.h"

namespace {

using namespace vornalith::search;

void fail(int line) {
    std::fprintf(stderr, "search_fuzz: check on line %d failed\n", line);
    std::abort();
}
#define CHECK(ok) ((ok) ? void() : fail(__LINE__))

std::string joined(const std::vector<MatchFragment>& fragments) {
    std::string out;
    for (const auto& f : fragments) out += f.text;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto nul = rest.find('\0');
    const std::string typed(rest.substr(0, nul));
    // The page's text arrives as a JSON string: always valid UTF-8.
    const std::string text = vornalith::text::to_valid_utf8(nul == std::string_view::npos ? std::string_view()
                                                                                         : rest.substr(nul + 1));
    const std::string name = text.substr(0, std::min(text.find('\n'), std::size_t{200}));

    QueryFlags qf{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
    const SearchQuery query = build_search_query(typed, qf);
    const Scorer scorer(query);
    CHECK(joined(scorer.fragments(name)) == name);
    const auto line = scorer.matched_line({1, text.substr(0, 600)});
    (void)line;
    SearchCandidate candidate;
    candidate.path = "/notes/" + name;
    candidate.file_name = name;
    (void)scorer.name_score(candidate);
    if (auto glob = Glob::compile(typed, (flags & 1) == 0)) (void)glob->matches(name);
    (void)IgnoreRules::parse(typed).match(name, (flags & 8) != 0);

    FindScanRequest request;
    request.text = text;
    request.search = typed;
    request.case_sensitive = qf.case_sensitive;
    request.whole_word = qf.whole_word;
    request.use_regex = qf.use_regex;
    FindScanLimits limits;
    limits.budget = std::chrono::milliseconds(200);
    auto scanned = scan_editor_find(request, SearchCancelToken{}, limits);
    if (!scanned) return 0;
    const auto& ranges = scanned->cache.ranges;
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = vornalith::text::next_code_point(text, i);
        units += c > 0xFFFF ? 2 : 1;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        CHECK(ranges[i].first <= ranges[i].second && ranges[i].second <= units);
        if (i > 0) CHECK(ranges[i - 1].second <= ranges[i].first);
    }
    if (!qf.use_regex && is_ascii(typed) && !scanned->cache.approximate) {
        const std::string escaped = escape_regex(typed);
        request.search = escaped;
        request.use_regex = true;
        // The engine wraps whole words itself only when asked, as the literal scan does.
        auto engine = scan_editor_find(request, SearchCancelToken{}, limits);
        if (engine && !engine->cache.approximate) CHECK(engine->cache.ranges == ranges);
    }
    return 0;
}

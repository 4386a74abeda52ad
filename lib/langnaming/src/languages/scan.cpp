/*
 * Cuts pieces out of a text and gathers name candidates from regex matches. The functions that
 * return views borrow the caller's text, so that text must outlive them. collect runs on
 * each_match, which puts the limit on matches, and copies the names it keeps.
 */
#include "languages/scan.h"

#include <algorithm>

namespace vornalith::langnaming::scan {

// trim_space cuts both ends, so only its starting point is used. For blank input the result is an
// empty view at the end of `s`, not a detached one, so callers can still subtract pointers to get
// an offset.
std::string_view trim_start(std::string_view s) {
    std::string_view trimmed = trim_space(s);
    return trimmed.empty() ? s.substr(s.size()) : s.substr(static_cast<std::size_t>(trimmed.data() - s.data()));
}

std::vector<std::string_view> first_lines(std::string_view s, std::size_t count) {
    std::vector<std::string_view> lines = split_lines(s);
    if (lines.size() > count) lines.resize(count);
    return lines;
}

bool one_of(std::string_view word, WordList list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string_view after_last(std::string_view s, std::string_view sep) {
    std::size_t at = s.rfind(sep);
    return at == std::string_view::npos ? s : s.substr(at + sep.size());
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

void each_match(const Regex& re, std::string_view content, std::size_t limit,
                const std::function<void(const Captures&)>& visit) {
    re.for_each(content, [&](const Captures& c) { visit(c); return true; }, limit);
}

void collect(std::vector<NameCandidate>& out, const Regex& re, std::string_view content, std::size_t limit,
             std::uint8_t weight, WordList skip) {
    each_match(re, content, limit, [&](const Captures& c) {
        std::string_view name = c.str(1);
        if (!one_of(name, skip)) out.push_back({std::string(name), weight});
    });
}

std::optional<std::string> first_group(const Regex& re, std::string_view content) {
    auto c = re.captures(content);
    if (!c || !c->get(1)) return std::nullopt;
    return std::string(c->str(1));
}

}  // namespace vornalith::langnaming::scan

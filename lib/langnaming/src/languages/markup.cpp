// Markup is named after its title or heading (HTML), else after its first significant tag and the
// first identifying attribute values. Patterns only: markup is never parsed.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "extractors.h"
#include "text/regex.h"

namespace vornalith::langnaming {

namespace {

// Searches markup text with regexes for something that identifies it. HTML is first tried against
// a list of title, heading and metadata patterns, and the first one with a non-blank capture wins.
// If none does, or for other markup, the name is built from the first tag that is not passed over,
// joined by hyphens with identifying attribute values.
constexpr std::size_t kTagsExamined = 8;
constexpr std::size_t kAttributesExamined = 2;

bool is_passed_over_tag(std::string_view tag) {
    static constexpr std::array<std::string_view, 4> kPassedOver = {"meta", "link", "script", "style"};
    for (std::string_view p : kPassedOver) {
        // The sizes must be compared first, because std::equal reads as many characters of tag as
        // p has. The cast is needed because std::tolower is undefined for negative char values.
        if (p.size() == tag.size() &&
            std::equal(p.begin(), p.end(), tag.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            return true;
        }
    }
    return false;
}

// The array order is the order of preference, from the page title down to the social description.
// Text longer than 80 does not match at all, so the next pattern gets its turn.
const std::array<text::Regex, 6>& title_patterns() {
    static const std::array<text::Regex, 6> patterns = {
        text::Regex::must(R"((?is)<title[^>]*>\s*([^<]{1,80})\s*</title>)"),
        text::Regex::must(R"((?is)<h1[^>]*>\s*([^<]{1,80})\s*</h1>)"),
        text::Regex::must(R"((?i)<meta\s+property\s*=\s*["']og:title["']\s+content\s*=\s*["']([^"']{1,80})["'])"),
        text::Regex::must(R"((?i)<meta\s+name\s*=\s*["']twitter:title["']\s+content\s*=\s*["']([^"']{1,80})["'])"),
        text::Regex::must(R"((?i)<meta\s+name\s*=\s*["']description["']\s+content\s*=\s*["']([^"']{1,80})["'])"),
        text::Regex::must(R"((?i)<meta\s+property\s*=\s*["']og:description["']\s+content\s*=\s*["']([^"']{1,80})["'])"),
    };
    return patterns;
}

}  // namespace

// <config id="db"><item name="port"> gives config-db-port. Attributes are searched in the whole
// text, so a value can come from a tag other than the one that gave the name. Closing tags,
// comments and declarations are not seen as tags, since a letter must follow the bracket.
RawName name_from_markup(std::string_view capped) {
    static const text::Regex tag_pattern = text::Regex::must(R"(<([a-zA-Z][a-zA-Z0-9\-:_]*))");
    static const text::Regex attribute_pattern = text::Regex::must(R"((?:id|name|class|title)\s*=\s*["']([^"']{1,40})["'])");
    std::string_view t = trim_space(capped);

    std::string name;
    tag_pattern.for_each(
        t,
        [&](const text::Captures& m) {
            if (is_passed_over_tag(m.str(1))) return true;
            name = std::string(m.str(1));
            return false;
        },
        kTagsExamined);
    attribute_pattern.for_each(
        t,
        [&](const text::Captures& m) {
            std::string_view value = trim_space(m.str(1));
            if (value.empty()) return true;
            // The hyphen is added only between parts, so a text without a usable tag starts
            // directly with its first value.
            if (!name.empty()) name.push_back('-');
            name.append(value);
            return true;
        },
        kAttributesExamined);
    if (name.empty()) return std::nullopt;
    return name;
}

RawName name_from_html(std::string_view capped) {
    for (const auto& pattern : title_patterns()) {
        if (auto m = pattern.captures(capped)) {
            std::string_view title = trim_space(m->str(1));
            // A title of white space alone still matches, so it has to be tested after trimming
            // before later patterns are given up.
            if (!title.empty()) return std::string(title);
        }
    }
    return name_from_markup(capped);
}

}  // namespace vornalith::langnaming

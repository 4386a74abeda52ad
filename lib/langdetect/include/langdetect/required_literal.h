// A cheap pre-test for the weighted patterns: the longest run of literal characters that every match
// of a pattern must contain. A text without that run cannot match, so the regular expression is not
// run on it. This only saves time; what matches is unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornalith::langdetect {

struct RequiredLiteral {
    std::string text;
    bool caseless = false;  // ASCII letters only; compare against ascii_lower of the subject
};

// Nothing when the pattern's structure does not guarantee a literal run (top-level alternation,
// verbose mode, or only optional or class atoms).
std::optional<RequiredLiteral> required_literal(std::string_view pattern);

std::string ascii_lower(std::string_view s);

// False only when `subject` cannot match the pattern. `lowered` is ascii_lower(subject).
bool may_contain(const RequiredLiteral& literal, std::string_view subject, std::string_view lowered);

}  // namespace vornalith::langdetect

// File-name globs: "*", "?", bracket classes ("[a-z]", "[!x]"), brace alternatives and backslash
// escapes; "*" and "?" also match "/". Brace expansion is bounded so that a query such as
// "{a,b}{a,b}{a,b}..." cannot multiply without end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::search {

inline constexpr std::size_t kMaxGlobAlternatives = 64;

// The patterns without brace alternatives, in order; nothing when there would be more than
// kMaxGlobAlternatives of them.
std::optional<std::vector<std::string>> expand_glob_braces(std::string_view pattern);

class Glob {
public:
    // Nothing when the pattern does not compile (unclosed class, trailing backslash, too many
    // alternatives).
    static std::optional<Glob> compile(std::string_view pattern, bool case_insensitive);
    bool matches(std::string_view text) const;

    struct Token;

private:
    std::vector<std::vector<Token>> alternatives_;
    bool case_insensitive_ = false;
};

struct Glob::Token {
    enum Kind { Literal, AnyChar, AnyRun, Class } kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

}  // namespace vornalith::search

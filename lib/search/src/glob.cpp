/*
 * Compiles a file-name glob into token lists and tests text against them. Brace groups are
 * expanded first, as plain text, and each resulting pattern is then parsed on its own into
 * literals, wildcards and classes. Matching decodes the text into code points once and tries the
 * token lists in order until one covers the whole text. Case-insensitive globs lower both sides:
 * the pattern when compiling, the text at each match.
 */
#include "glob.h"

#include <cstdint>

#include "text/unicode.h"
#include "words.h"

namespace vornalith::search {

namespace {

std::string trim_ascii_space(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(b, e - b + 1));
}

// Appends the expansions of `pattern` to `out`; false once the bound is passed. Each level takes
// one brace group, so the same bound limits the depth.
bool expand_into(std::string_view pattern, std::vector<std::string>& out, std::size_t depth = 0) {
    const auto open = pattern.find('{');
    // Pairs the first '{' with the nearest '}' after it. A pattern without such a pair is finished
    // and goes out as it stands, so a lone brace stays ordinary text.
    const auto close = open == std::string_view::npos ? open : pattern.find('}', open + 1);
    if (close == std::string_view::npos) {
        if (out.size() >= kMaxGlobAlternatives) return false;
        out.emplace_back(pattern);
        return true;
    }
    // Counting outputs is not enough: a chain of single-item groups such as {a}{a}{a} yields one
    // pattern however long it is, yet recurses once per group.
    if (depth >= kMaxGlobAlternatives) return false;
    const auto prefix = pattern.substr(0, open);
    const auto suffix = pattern.substr(close + 1);
    const auto inner = pattern.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (true) {
        const auto comma = inner.find(',', start);
        const auto alt = inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // {a, b}{c,d} becomes a{c,d} and b{c,d}, and the recursion then yields ac, ad, bc, bd in
        // that order. An empty item counts too, so x{,y} gives x and xy.
        std::string next(prefix);
        next += trim_ascii_space(alt);
        next += suffix;
        if (!expand_into(next, out, depth + 1)) return false;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return true;
}

Glob::Token token(Glob::Token::Kind kind, char32_t ch = 0) {
    Glob::Token t;
    t.kind = kind;
    t.ch = ch;
    return t;
}

std::optional<std::vector<Glob::Token>> parse(std::string_view p) {
    std::vector<Glob::Token> tokens;
    std::size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        if (c == '*') {
            // Adjacent stars collapse into one run, since ** matches the same text as *.
            if (tokens.empty() || tokens.back().kind != Glob::Token::AnyRun) tokens.push_back(token(Glob::Token::AnyRun));
            ++i;
        } else if (c == '?') {
            tokens.push_back(token(Glob::Token::AnyChar));
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= p.size()) return std::nullopt;
            ++i;
            tokens.push_back(token(Glob::Token::Literal, text::next_code_point(p, i)));
        } else if (c == '[') {
            Glob::Token t = token(Glob::Token::Class);
            ++i;
            if (i < p.size() && (p[i] == '!' || p[i] == '^')) { t.negated = true; ++i; }
            bool first = true;
            bool closed = false;
            while (i < p.size()) {
                // A ']' in first place is a member, not the end, so []a] holds ']' and 'a'.
                if (p[i] == ']' && !first) { closed = true; ++i; break; }
                first = false;
                if (p[i] == '\\' && i + 1 < p.size()) ++i;
                char32_t lo = text::next_code_point(p, i);
                char32_t hi = lo;
                // A '-' right before the closing ']' is a plain member: [a-z] stores one pair
                // a..z, while [a-] stores a..a and a pair for the dash.
                if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
                    ++i;
                    if (p[i] == '\\' && i + 1 < p.size()) ++i;
                    hi = text::next_code_point(p, i);
                }
                t.ranges.emplace_back(lo, hi);
            }
            if (!closed) return std::nullopt;
            tokens.push_back(std::move(t));
        } else {
            tokens.push_back(token(Glob::Token::Literal, text::next_code_point(p, i)));
        }
    }
    return tokens;
}

bool token_matches(const Glob::Token& t, char32_t c) {
    switch (t.kind) {
        case Glob::Token::Literal: return t.ch == c;
        case Glob::Token::AnyChar: return true;
        case Glob::Token::Class: {
            bool in = false;
            for (auto [lo, hi] : t.ranges) in = in || (c >= lo && c <= hi);
            return in != t.negated;
        }
        case Glob::Token::AnyRun: return false;
    }
    return false;
}

// Wildcard matching with one remembered star: linear for the usual patterns.
bool match_tokens(const std::vector<Glob::Token>& tokens, const std::u32string& text) {
    std::size_t ti = 0, si = 0;
    std::size_t star = SIZE_MAX, star_si = 0;
    while (si < text.size()) {
        if (ti < tokens.size() && tokens[ti].kind == Glob::Token::AnyRun) {
            star = ti++;
            star_si = si;
        } else if (ti < tokens.size() && token_matches(tokens[ti], text[si])) {
            ++ti;
            ++si;
        } else if (star != SIZE_MAX) {
            // On a mismatch the last star takes one more character and the tokens after it are
            // retried. With *ab on aab, b fails at the second a, so the star swallows the first a
            // and ab then fits. Earlier stars need no retry, because the later one can absorb
            // whatever they would have taken.
            ti = star + 1;
            si = ++star_si;
        } else {
            return false;
        }
    }
    while (ti < tokens.size() && tokens[ti].kind == Glob::Token::AnyRun) ++ti;
    // The text is used up, so anything left but trailing runs means failure; empty text matches *
    // but not ?.
    return ti == tokens.size();
}

std::u32string code_points(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(text::next_code_point(s, i));
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> expand_glob_braces(std::string_view pattern) {
    std::vector<std::string> out;
    if (!expand_into(pattern, out)) return std::nullopt;
    return out;
}

std::optional<Glob> Glob::compile(std::string_view pattern, bool case_insensitive) {
    // Lowering before parsing changes class ranges too: [A-C] is compiled as [a-c], to meet the
    // lowered text in matches.
    auto expanded = expand_glob_braces(case_insensitive ? lower(pattern) : std::string(pattern));
    if (!expanded) return std::nullopt;
    Glob g;
    g.case_insensitive_ = case_insensitive;
    for (const auto& alt : *expanded) {
        auto tokens = parse(alt);
        if (!tokens) return std::nullopt;
        g.alternatives_.push_back(std::move(*tokens));
    }
    return g;
}

bool Glob::matches(std::string_view text) const {
    const auto cps = code_points(case_insensitive_ ? lower(text) : std::string(text));
    for (const auto& alt : alternatives_) {
        if (match_tokens(alt, cps)) return true;
    }
    return false;
}

}  // namespace vornalith::search

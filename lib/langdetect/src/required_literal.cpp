/*
 * Reads a regex pattern to find literal text that its matches must contain, so that a plain search
 * can rule out a match before the regex runs. The helpers walk the pattern atom by atom, and
 * requirements collects the literal runs and literal groups. From these, required_literal picks
 * one run and required_literal_choices returns a list of conditions that must all hold.
 * LiteralIndex answers such conditions for one subject from byte and byte-pair sets. Throughout,
 * doubt about a pattern must end in fewer requirements, because a wrong one would hide real
 * matches.
 */
#include "langdetect/required_literal.h"

#include <algorithm>
#include <cctype>

namespace vornalith::langdetect {

namespace {

// Index just past the group or class that opens at `i`, or npos when unbalanced.
std::size_t skip_class(std::string_view p, std::size_t i) {
    // `i` must be at the opening bracket. For `[^]a]x` the caret and the first `]` are stepped
    // over, the `]` at index 4 closes the class, and 5 is returned.
    ++i;  // '['
    if (i < p.size() && p[i] == '^') ++i;
    if (i < p.size() && p[i] == ']') ++i;  // a leading ']' is literal
    while (i < p.size() && p[i] != ']') {
        // Steps over the escaped character as well, so `\]` does not close the class.
        if (p[i] == '\\') ++i;
        ++i;
    }
    return i < p.size() ? i + 1 : std::string_view::npos;
}

std::size_t skip_group(std::string_view p, std::size_t i) {
    int depth = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\') {
            i += 2;
            continue;
        }
        // Parentheses inside a class are plain characters and must not change the depth.
        if (c == '[') {
            i = skip_class(p, i);
            if (i == std::string_view::npos) return i;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return i + 1;
        ++i;
    }
    return std::string_view::npos;
}

// Length of a counted repetition `{n}`, `{n,}` or `{n,m}` at `i`, or 0 when `{` is a plain character.
std::size_t counted_repetition(std::string_view p, std::size_t i) {
    std::size_t j = i + 1;
    const std::size_t digits = j;
    while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j]))) ++j;
    // At least one digit must come first: `{2,5}` gives 5, while `{,3}` gives 0 and is read as
    // plain text.
    if (j == digits) return 0;
    if (j < p.size() && p[j] == ',') {
        ++j;
        while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j]))) ++j;
    }
    return j < p.size() && p[j] == '}' ? j + 1 - i : 0;
}

bool top_level_alternation(std::string_view p) {
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '[') {
            i = skip_class(p, i);
            // An unbalanced pattern is reported as an alternation, which makes the caller give up
            // on it.
            if (i == std::string_view::npos) return true;
        } else if (c == '(') {
            i = skip_group(p, i);
            if (i == std::string_view::npos) return true;
        } else if (c == '|') {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The longest piece of `run` that a caseless search can use: ASCII only, and without k and s, which
// Unicode case folding also pairs with the Kelvin sign and the long s.
std::string caseless_usable(const std::string& run) {
    std::string best, current;
    for (char c : run) {
        const auto u = static_cast<unsigned char>(c);
        const char lower = static_cast<char>(std::tolower(u));
        if (u >= 0x80 || lower == 'k' || lower == 's') {
            // Starts over instead of skipping the letter, since the result must be contiguous in
            // the run: "husband" gives "hu" and then "band", and "band" wins.
            current.clear();
            continue;
        }
        current.push_back(lower);
        if (current.size() > best.size()) best = current;
    }
    return best;
}

// The alternatives of a group that holds nothing but literal text, such as `(?:fi|done|esac)`, or
// nothing for any other group.
std::optional<std::vector<std::string>> literal_alternatives(std::string_view group) {
    group = group.substr(1, group.size() - 2);
    if (group.starts_with("?:")) group.remove_prefix(2);
    else if (group.starts_with("?")) return std::nullopt;  // lookaround or named group
    // Begins with one empty alternative, and each `|` opens the next, so the result has at least
    // one entry.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < group.size(); ++i) {
        const char c = group[i];
        if (c == '|') {
            out.emplace_back();
        } else if (c == '\\') {
            // An escaped letter or digit may stand for a class or an assertion, such as `\s`, so
            // the group no longer counts as literal.
            if (i + 1 >= group.size() || std::isalnum(static_cast<unsigned char>(group[i + 1]))) return std::nullopt;
            out.back().push_back(group[++i]);
        } else if (std::string_view("[](){}.^$*+?").find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            out.back().push_back(c);
        }
    }
    for (const auto& alternative : out) {
        // An empty alternative lets the group match nothing, so it requires nothing.
        if (alternative.empty()) return std::nullopt;
    }
    return out;
}

// What every match of a pattern must contain: each run of literal characters, and one alternative
// of each literal group, in pattern order; caseless when the pattern opens with (?i).
struct Requirements {
    std::vector<std::string> runs;
    std::vector<std::vector<std::string>> groups;
    bool caseless = false;
};

// Returns nullopt when the pattern cannot be read with certainty, and an empty result when it was
// read but demands no literal. Callers treat both as having nothing to search for.
std::optional<Requirements> requirements(std::string_view p) {
    Requirements req;
    // Leading flags are read up to the first `)`. Lookarounds and forms like `(?i:...)` also enter
    // here, and are refused at their first character that is not i, m or s.
    if (p.starts_with("(?") && p.size() > 2 && p[2] != ':') {
        const std::size_t close = p.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        for (char f : p.substr(2, close - 2)) {
            if (f == 'i') req.caseless = true;
            else if (f != 'm' && f != 's') return std::nullopt;  // (?x) and anything unusual
        }
        p.remove_prefix(close + 1);
    }
    // Flags set later in the pattern would change how the literals after them compare.
    for (std::size_t at = p.find("(?"); at != std::string_view::npos; at = p.find("(?", at + 2)) {
        // After a backslash the parenthesis is a literal one with a `?` quantifier, not the start
        // of a group.
        if (at > 0 && p[at - 1] == '\\') continue;
        if (at + 2 >= p.size() || p[at + 2] != ':') return std::nullopt;
    }
    // With alternatives at the top level, no single branch has to be present in a match.
    if (top_level_alternation(p)) return std::nullopt;

    std::string run;
    auto end_run = [&] {
        if (!run.empty()) req.runs.push_back(run);
        run.clear();
    };
    std::size_t i = 0;
    while (i < p.size()) {
        // One atom: a literal character (`literal` set), a literal group (`alternatives` set) or
        // anything else.
        std::optional<std::string> literal;
        std::optional<std::vector<std::string>> alternatives;
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= p.size()) return std::nullopt;
            const char e = p[i + 1];
            i += 2;
            if (e == 'x' && i + 1 < p.size() && hex_value(p[i]) >= 0 && hex_value(p[i + 1]) >= 0) {
                const int v = hex_value(p[i]) * 16 + hex_value(p[i + 1]);
                i += 2;
                // `\x41` gives 4 * 16 + 1 = 65, the letter A. From 0x80 up no literal is set, so
                // the atom just ends the current run.
                if (v < 0x80) literal = std::string(1, static_cast<char>(v));
            } else if (e == 'n') {
                literal = "\n";
            } else if (e == 't') {
                literal = "\t";
            } else if (!std::isalnum(static_cast<unsigned char>(e))) {
                literal = std::string(1, e);
            } else if (std::string_view("wWsSdDbB").find(e) == std::string_view::npos) {
                return std::nullopt;  // an escape this reading does not know
            }
        } else if (c == '[') {
            i = skip_class(p, i);
            if (i == std::string_view::npos) return std::nullopt;
        } else if (c == '(') {
            const std::size_t start = i;
            i = skip_group(p, i);
            if (i == std::string_view::npos) return std::nullopt;
            alternatives = literal_alternatives(p.substr(start, i - start));
        } else if (c == '.' || c == '^' || c == '$') {
            ++i;
        } else if (c == ')' || c == '*' || c == '+' || c == '?') {
            // A quantifier or closing parenthesis where an atom should start means that the
            // reading has gone wrong.
            return std::nullopt;
        } else {
            // A whole UTF-8 character.
            std::size_t len = 1;
            while (i + len < p.size() && (static_cast<unsigned char>(p[i + len]) & 0xC0) == 0x80) ++len;
            // Taking all the bytes together makes a following quantifier apply to the character,
            // not to its last byte.
            literal = std::string(p.substr(i, len));
            i += len;
        }

        // Its quantifier, if any.
        char q = 0;
        if (i < p.size() && (p[i] == '?' || p[i] == '*' || p[i] == '+')) {
            q = p[i++];
        } else if (i < p.size() && p[i] == '{') {
            // When this is 0 the brace is not consumed, and the next pass reads it as a literal
            // character.
            if (const std::size_t n = counted_repetition(p, i)) {
                q = '{';
                i += n;
            }
        }
        if (q && i < p.size() && (p[i] == '?' || p[i] == '+')) ++i;  // lazy or possessive

        // A counted repetition is treated as optional without reading its minimum, since `{0,2}`
        // allows none.
        const bool required = q == 0 || q == '+';  // present at least once
        if (literal && required) run += *literal;
        // A repeated atom may close a run but not continue it: `ab+c` matches "abbc", which lacks
        // "abc". So `ab+c?d` yields the runs "ab" and "d".
        if (!literal || q != 0) end_run();
        if (alternatives && required) req.groups.push_back(std::move(*alternatives));
    }
    end_run();
    return req;
}

}  // namespace

// Considers runs alone, not groups. The longest wins and the first wins a tie: `^\s*\$[\w\-]+\s*:`
// has the runs "$" and ":", and gives "$".
std::optional<RequiredLiteral> required_literal(std::string_view p) {
    const auto req = requirements(p);
    if (!req) return std::nullopt;
    std::string best;
    for (const auto& run : req->runs) {
        if (run.size() > best.size()) best = run;
    }
    if (req->caseless) best = caseless_usable(best);
    if (best.empty()) return std::nullopt;
    return RequiredLiteral{best, req->caseless};
}

// Every returned choice must hold for a match to be possible, and a choice holds when one of its
// texts is present. Runs come first and groups after them, whatever their order in the pattern.
std::vector<LiteralChoice> required_literal_choices(std::string_view p) {
    auto req = requirements(p);
    std::vector<LiteralChoice> out;
    if (!req) return out;
    auto usable = [&](std::string text) { return req->caseless ? caseless_usable(text) : text; };
    for (auto& run : req->runs) {
        if (auto text = usable(run); !text.empty()) out.push_back({{std::move(text)}, req->caseless});
    }
    for (auto& group : req->groups) {
        LiteralChoice choice{{}, req->caseless};
        for (auto& alternative : group) {
            choice.any_of.push_back(usable(alternative));
            if (choice.any_of.back().empty()) break;  // this alternative could match anything
        }
        // An empty last entry marks a group that was abandoned: in `(?i)(fi|ks)` the second
        // alternative has no usable letter, so searching for "fi" alone could miss matches.
        if (!choice.any_of.back().empty()) out.push_back(std::move(choice));
    }
    return out;
}

namespace {

unsigned char lower_byte(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Packs two bytes into an index from 0 to 65535; 'a' and 'b' give 97 * 256 + 98 = 24930.
std::size_t pair_of(unsigned char a, unsigned char b) { return (static_cast<std::size_t>(a) << 8) | b; }

}  // namespace

LiteralIndex::LiteralIndex(std::string_view subject) : subject_(subject), lowered_text_(subject) {
    for (char& c : lowered_text_) c = static_cast<char>(lower_byte(static_cast<unsigned char>(c)));
    unsigned char prev = 0, prev_lower = 0;
    for (std::size_t i = 0; i < subject.size(); ++i) {
        const auto c = static_cast<unsigned char>(subject[i]);
        const unsigned char l = lower_byte(c);
        exact_bytes_.set(c);
        lowered_bytes_.set(l);
        // The first byte has no predecessor, and recording a pair with the initial 0 would claim a
        // sequence that is not in the subject.
        if (i > 0) {
            exact_->set(pair_of(prev, c));
            lowered_->set(pair_of(prev_lower, l));
        }
        prev = c;
        prev_lower = l;
    }
}

bool LiteralIndex::contains(const LiteralChoice& choice) const {
    return std::any_of(choice.any_of.begin(), choice.any_of.end(), [&](const std::string& text) {
        // The set lookup weeds out most absent texts cheaply; the search that follows is needed
        // because the sets can give false positives.
        if (!may_contain(RequiredLiteral{text, choice.caseless})) return false;
        const std::string_view in = choice.caseless ? std::string_view(lowered_text_) : subject_;
        return in.find(text) != std::string_view::npos;
    });
}

// False is certain, true is not: "abxbc" contains the pairs "ab" and "bc" but not "abc". A
// caseless literal must already be lower case, because it is compared with the lowered sets.
bool LiteralIndex::may_contain(const RequiredLiteral& literal) const {
    const std::string& t = literal.text;
    const auto& bytes = literal.caseless ? lowered_bytes_ : exact_bytes_;
    const Pairs& pairs = literal.caseless ? *lowered_ : *exact_;
    // A single byte forms no pair, so the pair loop would accept it unchecked.
    if (t.size() == 1) return bytes.test(static_cast<unsigned char>(t[0]));
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (!pairs.test(pair_of(static_cast<unsigned char>(t[i - 1]), static_cast<unsigned char>(t[i])))) return false;
    }
    return true;
}

}  // namespace vornalith::langdetect

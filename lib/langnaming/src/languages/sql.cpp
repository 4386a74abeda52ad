// SQL: a script is named by its structure: what CREATE, INSERT and UPDATE write, the common table
// expressions of a leading WITH, and the tables and columns the main statement reads.
#include "languages/sql.h"

#include <algorithm>

#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace sql {

namespace {

using text::Regex;

constexpr std::uint8_t kFirstCteWeight = 10;
constexpr std::uint8_t kLastCteWeight = 9;
constexpr std::string_view kGenericCtePrefixes[] = {"step", "cte", "tmp", "temp", "subq", "q"};

// Both views point into the comment-free text, which must outlive them; the body excludes its
// enclosing parentheses.
struct SqlCte {
    std::string_view name;
    std::string_view body;
};

struct WithClause {
    std::vector<SqlCte> ctes;
    std::string_view main_statement;
};

// Changes ASCII letters only, one byte for one byte, so a position in the result is the same
// position in the source.
std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string strip_comments(std::string_view content) {
    static const Regex block = Regex::must(R"((?s)/\*.*?\*/)");
    static const Regex line = Regex::must(R"(--[^\n]*)");
    return line.replace_all(block.replace_all(content, " ", true), " ", true);
}

void push_statement_targets(std::string_view stripped, SqlCandidates& candidates) {
    // An optional schema prefix stays outside the group, so `sales.orders` gives "orders". A
    // quoted name is captured with its quotes and passes through clean_sql_identifier before it is
    // stored.
    static const Regex create = Regex::must(
        R"re((?i)\bCREATE\s+(?:OR\s+REPLACE\s+)?(?:TABLE|VIEW|FUNCTION|PROCEDURE|INDEX)\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:\w+\.)?(\w+|"[^"]+"))re");
    static const Regex insert = Regex::must(R"re((?i)\bINSERT\s+INTO\s+(?:\w+\.)?(\w+|"[^"]+"))re");
    static const Regex update = Regex::must(R"re((?i)\bUPDATE\s+(?:\w+\.)?(\w+|"[^"]+"))re");
    for (auto [pattern, weight] : {std::pair{&create, 10}, std::pair{&insert, 8}, std::pair{&update, 8}}) {
        pattern->for_each(stripped, [&](const text::Captures& c) {
            push_sql_candidate(candidates, static_cast<std::uint8_t>(weight), clean_sql_identifier(c.str(1)));
            return true;
        });
    }
}

// Index of the ")" that closes a body opened just before `from`, or nothing when the text ends first.
// Parentheses inside quoted strings do not count; '' inside single quotes is an escaped quote.
std::optional<std::size_t> closing_parenthesis(std::string_view text, std::size_t from) {
    // The opening parenthesis is already behind `from`, so counting starts at one. In "a, (b)) x"
    // from 0 the depth goes to 2, back to 1 and reaches 0 at index 6.
    std::size_t depth = 1;
    bool in_single = false;
    bool in_double = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (in_single) {
            if (c == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
            } else if (c == '\'') {
                in_single = false;
            }
        } else if (in_double) {
            // A doubled "" needs no case of its own: the first quote closes the name and the
            // second opens it again at once.
            if (c == '"') in_double = false;
        } else if (c == '\'') {
            in_single = true;
        } else if (c == '"') {
            in_double = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i;
        }
    }
    return std::nullopt;
}

WithClause parse_with_clause(std::string_view stripped) {
    // Accepts just `name AS (`. A CTE with a column list, as in `t(a, b) AS (`, does not match and
    // ends the parsing there.
    static const Regex cte_head = Regex::must(R"((?i)^\s*(\w+)\s+AS\s*\()");
    WithClause clause{{}, stripped};
    std::string_view text = scan::trim_start(stripped);
    // The upper-cased copy is a temporary, which is fine because the returned view is cut from
    // `text`, not from the copy.
    auto rest = strip_sql_keyword(ascii_upper(text), text, "WITH");
    if (!rest) return clause;
    std::string_view list = scan::trim_start(*rest);
    if (auto after = strip_sql_keyword(ascii_upper(list), list, "RECURSIVE")) list = scan::trim_start(*after);

    // Valid because `list` is still a view into `stripped`; from here on, positions are offsets
    // into that one text.
    std::size_t p = static_cast<std::size_t>(list.data() - stripped.data());
    while (true) {
        std::string_view from_p = stripped.substr(p);
        // Set before the head is tested, so if parsing stops early, the text from the unread CTE
        // onwards is still treated as the main statement and not lost.
        clause.main_statement = from_p;
        auto head = cte_head.captures(from_p);
        if (!head) break;
        // The match end counts from `p`. For "WITH a AS (SELECT 1)" p is 5 and the head "a AS ("
        // is 6 long, so the body starts at 11; its closing parenthesis is at 19 and the body is 8
        // bytes.
        std::size_t body_start = p + head->whole().end;
        auto close = closing_parenthesis(stripped, body_start);
        if (!close) break;
        clause.ctes.push_back({head->str(1), stripped.substr(body_start, *close - body_start)});
        std::string_view after = scan::trim_start(stripped.substr(*close + 1));
        if (after.starts_with(',')) {
            p = static_cast<std::size_t>(after.data() - stripped.data()) + 1;
            continue;
        }
        clause.main_statement = after;
        break;
    }
    return clause;
}

// A CTE whose every word already names its body ("orders" over orders_raw) says nothing new.
bool repeats_body_name(std::string_view cte_name, std::string_view body, const CteNames& cte_names) {
    SqlCandidates body_candidates;
    extract_sql_names(mask_parenthesized(body), cte_names, body_candidates);
    auto body_name = compose_sql_name(std::move(body_candidates.list));
    // With no name to be had from the body there is nothing to repeat, so the CTE keeps its own
    // name.
    if (!body_name) return false;
    auto cte_slug = slugify_name(cte_name, kStemLimit);
    auto body_slug = slugify_name(*body_name, kStemLimit);
    if (!cte_slug || !body_slug) return false;
    std::vector<std::string_view> body_words;
    std::string_view rest = *body_slug;
    for (std::size_t dash; (dash = rest.find('-')) != std::string_view::npos; rest.remove_prefix(dash + 1)) {
        body_words.push_back(rest.substr(0, dash));
    }
    // The loop stops at the last dash, so the final word, or the whole slug if it has no dash, is
    // added here.
    body_words.push_back(rest);
    rest = *cte_slug;
    while (true) {
        std::size_t dash = rest.find('-');
        std::string_view word = rest.substr(0, dash);
        // One new word is enough: against "orders-raw", "orders" repeats the body, but
        // "late-orders" does not because "late" is missing.
        if (std::find(body_words.begin(), body_words.end(), word) == body_words.end()) return false;
        if (dash == std::string_view::npos) return true;
        rest.remove_prefix(dash + 1);
    }
}

}  // namespace

// `upper` must be the upper-cased `subject` with the same length, since the cut found in one is
// applied to the other.
std::optional<std::string_view> strip_sql_keyword(std::string_view upper, std::string_view subject,
                                                  std::string_view keyword) {
    if (!upper.starts_with(keyword)) return std::nullopt;
    if (upper.size() > keyword.size()) {
        char next = upper[keyword.size()];
        // A letter or digit right after the keyword means a longer word, so "WITHIN" does not
        // count as "WITH".
        if ((next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9')) return std::nullopt;
    }
    return subject.substr(keyword.size());
}

bool is_generic_cte_name(std::string_view name) {
    std::string lowered = scan::ascii_lower(trim_space(name));
    if (lowered.size() == 1) return true;
    for (std::string_view prefix : kGenericCtePrefixes) {
        // At least one digit and nothing but digits must follow the prefix: "step2" and "cte10"
        // are generic, "stepwise" is not.
        if (lowered.size() > prefix.size() && lowered.starts_with(prefix) &&
            lowered.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace sql

RawName name_from_sql(std::string_view content) {
    using namespace sql;
    // The CTE names, bodies and main statement below are views into this string, so it has to live
    // until the name is composed.
    std::string stripped = strip_comments(content);
    SqlCandidates candidates;
    push_statement_targets(stripped, candidates);

    WithClause with = parse_with_clause(stripped);
    CteNames cte_names;
    // The set is completed before any body is read, because a body may refer to another CTE and is
    // examined with the full set.
    for (const auto& cte : with.ctes) cte_names.insert(scan::ascii_lower(cte.name));
    for (std::size_t k = 0; k < with.ctes.size(); ++k) {
        const SqlCte& cte = with.ctes[k];
        // Three CTEs get 10, 0 and 9. A single one is both first and last and gets 10, since the
        // first position is tested first; 0 marks a middle CTE, which is never used by name.
        std::uint8_t endpoint_weight = k == 0 ? kFirstCteWeight : k + 1 == with.ctes.size() ? kLastCteWeight : 0;
        // The first and last CTE stand for the script by their name unless it is a placeholder
        // or repeats its body; otherwise the tables and columns of the body speak for it.
        bool named = endpoint_weight > 0 && !is_generic_cte_name(cte.name) &&
                     !repeats_body_name(cte.name, cte.body, cte_names);
        if (named) {
            push_sql_candidate(candidates, endpoint_weight, cte.name);
        } else {
            extract_sql_names(mask_parenthesized(cte.body), cte_names, candidates);
        }
    }
    // Without a WITH clause this is the whole comment-free script, so plain queries take the same
    // path.
    extract_sql_names(mask_parenthesized(with.main_statement), cte_names, candidates);

    if (!candidates.list.empty()) return compose_sql_name(std::move(candidates.list));
    // Given the original text rather than the stripped one, so a script without usable structure
    // can still be named from words in its comments.
    return extract_keywords(content);
}

}  // namespace vornalith::langnaming

// Clause level of the SQL namer: tables and columns of one statement, and the composition of the
// final name from the best candidates.
#include <algorithm>
#include <map>

#include <unicode/uchar.h>

#include "extractors.h"
#include "languages/scan.h"
#include "languages/sql.h"
#include "text/unicode.h"

namespace vornalith::langnaming::sql {

namespace {

using text::Regex;

// Higher weights win in compose_sql_name: a FROM table (8) comes before a GROUP BY column (7), an
// ORDER BY column (6), a WHERE column (5) and a joined table (4). Changing one number reorders
// which two candidates make up the final name.
constexpr std::uint8_t kFromWeight = 8;
constexpr std::uint8_t kJoinWeight = 4;
constexpr std::uint8_t kGroupByWeight = 7;
constexpr std::uint8_t kOrderByWeight = 6;
constexpr std::uint8_t kWhereWeight = 5;

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Works on a decoded code point, not a byte, so column names in non-Latin letters pass as well.
// Operators, quotes and hyphens fail here, which is how sql_clause_columns rejects expressions.
bool is_word_character(char32_t cp) {
    if (cp == '_') return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(static_cast<UChar32>(cp));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// After masking, "FROM (subquery) AS recent" leaves the keyword where the table would stand; the
// alias that follows it names the source.
std::string from_source_name(std::string_view statement, const text::Captures& match) {
    // Anchored, because it runs on the text right behind the FROM or JOIN match and the alias must
    // come next.
    static const Regex alias = Regex::must(R"re(^\s+(\w+|"[^"]+"))re");
    std::string name = clean_sql_identifier(match.str(1));
    // The length test is on the raw capture: a quoted "as" has four bytes and stays an ordinary
    // table name. For "FROM (SELECT 1) AS recent" the masked text captures AS, and the alias
    // pattern then yields recent. With no alias behind it the result is empty, which
    // push_sql_candidate drops.
    if (match.str(1).size() == 2 && scan::ascii_lower(name) == "as") {
        auto after = alias.captures(statement.substr(match.whole().end));
        return after ? clean_sql_identifier(after->str(1)) : std::string();
    }
    return name;
}

void push_tables(std::string_view statement, const Regex& pattern, std::uint8_t weight, const CteNames& cte_names,
                 SqlCandidates& candidates) {
    pattern.for_each(statement, [&](const text::Captures& c) {
        std::string name = from_source_name(statement, c);
        // The set holds lower-cased names, so the lookup folds the case, while the candidate keeps
        // the spelling of the script.
        if (!cte_names.contains(scan::ascii_lower(name))) push_sql_candidate(candidates, weight, name);
        return true;
    });
}

}  // namespace

// The counter lives in SqlCandidates, so order numbers keep rising over repeated calls and no two
// candidates of one object share a number. compose_sql_name relies on that to settle equal
// weights. A blank name does not use up a number.
void push_sql_candidate(SqlCandidates& candidates, std::uint8_t weight, std::string_view name) {
    std::string_view trimmed = trim_space(name);
    if (trimmed.empty()) return;
    candidates.list.push_back({candidates.counter++, weight, std::string(trimmed)});
}

std::string clean_sql_identifier(std::string_view text) {
    std::string_view t = trim_space(text);
    // A lone quote character is both first and last; without the length check the substr length
    // below would wrap around.
    if (t.size() >= 2) {
        char first = t.front();
        char last = t.back();
        if ((first == '"' && last == '"') || (first == '[' && last == ']') || (first == '`' && last == '`')) {
            return std::string(t.substr(1, t.size() - 2));
        }
    }
    return std::string(t);
}

// The result has the same length as the input, so offsets in one fit the other. "FROM (SELECT a
// FROM b) AS r" keeps FROM and AS r with blanks between, so the inner table b is not seen by the
// patterns of the outer statement.
std::string mask_parenthesized(std::string_view text) {
    std::string out(text.size(), ' ');
    std::size_t depth = 0;
    bool in_single = false;
    bool in_double = false;
    // The output starts as all spaces, so skipping the copy inside parentheses is what masks them.
    // The quote state is still followed at any depth, so a parenthesis within a string never
    // changes the depth.
    auto keep = [&](std::size_t i) {
        if (depth == 0) out[i] = text[i];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_single) {
            // A doubled quote is an escaped one: both characters are taken together and the string
            // stays open. Double-quoted identifiers need no such case, since the second quote
            // simply opens the state again.
            if (c == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
                keep(i);
                keep(++i);
                continue;
            }
            if (c == '\'') in_single = false;
            keep(i);
        } else if (in_double) {
            if (c == '"') in_double = false;
            keep(i);
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // An unmatched closing parenthesis is ignored; the unsigned depth would otherwise wrap
            // and blank out the rest of the text.
            if (depth > 0) --depth;
        } else {
            if (c == '\'') in_single = true;
            if (c == '"') in_double = true;
            keep(i);
        }
    }
    return out;
}

// Returns a view into the given text, valid as long as that text lives. Only the first start match
// counts, and the end is searched behind it. Without an end keyword the clause runs to the first
// semicolon, or to the end of the text when there is none.
std::optional<std::string_view> slice_sql_clause(std::string_view text, const Regex& start, const Regex& end) {
    auto head = start.find(text);
    if (!head) return std::nullopt;
    std::string_view rest = text.substr(head->end);
    if (auto stop = end.find(rest)) return rest.substr(0, stop->start);
    return rest.substr(0, rest.find(';'));
}

// "u.name DESC, 2, a+b" yields just name: the first item is cut at the space and loses its
// qualifier, the second is a position, and the third fails at the plus sign.
std::vector<std::string> sql_clause_columns(std::string_view clause) {
    std::vector<std::string> columns;
    std::size_t pos = 0;
    // After the last item pos is set past the size, which ends the loop. Using <= lets an empty
    // clause or a trailing comma produce one empty item, which the digit test below discards
    // because all_of holds on an empty range.
    while (pos <= clause.size()) {
        std::size_t comma = clause.find(',', pos);
        std::string_view item = clause.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        pos = comma == std::string_view::npos ? clause.size() + 1 : comma + 1;

        item = trim_space(item);
        if (std::all_of(item.begin(), item.end(), [](char c) { return (c >= '0' && c <= '9') || is_ascii_space(c); })) {
            continue;  // positional references such as ORDER BY 1, 2 (and empty items)
        }
        std::size_t i = 0;
        std::size_t word_end = item.size();
        while (i < item.size()) {
            // next_code_point moves i past the character, so its start is saved first; the word
            // must end before the white space, not behind it.
            std::size_t at = i;
            if (u_isUWhiteSpace(static_cast<UChar32>(text::next_code_point(item, i)))) {
                word_end = at;
                break;
            }
        }
        std::string_view column = scan::after_last(item.substr(0, word_end), ".");
        bool plain = !column.empty();
        // One foreign character rejects the whole column instead of shortening it. The loop has no
        // increment since the decoding advances j.
        for (std::size_t j = 0; plain && j < column.size();) plain = is_word_character(text::next_code_point(column, j));
        if (plain) columns.emplace_back(column);
    }
    return columns;
}

// The push order matters as well as the weights: of two FROM tables the first one found gets the
// lower order number and wins the tie.
void extract_sql_names(std::string_view statement, const CteNames& cte_names, SqlCandidates& candidates) {
    // One schema prefix is skipped, so "FROM sales.orders" captures orders.
    static const Regex from = Regex::must(R"re((?i)\bFROM\s+(?:\w+\.)?(\w+|"[^"]+"))re");
    static const Regex join = Regex::must(
        R"re((?i)\b(?:(?:LEFT|RIGHT|INNER|CROSS|FULL|OUTER|NATURAL)\s+)*JOIN\s+(?:\w+\.)?(\w+|"[^"]+"))re");
    static const Regex group_by = Regex::must(R"((?i)\bGROUP\s+BY\b)");
    static const Regex group_by_end = Regex::must(R"((?i)\b(?:HAVING|ORDER\s+BY|LIMIT|UNION|EXCEPT|INTERSECT)\b)");
    static const Regex order_by = Regex::must(R"((?i)\bORDER\s+BY\b)");
    static const Regex order_by_end = Regex::must(R"((?i)\b(?:LIMIT|OFFSET|FETCH|UNION|EXCEPT|INTERSECT)\b)");
    // AND is accepted so that later conditions count too. The operator required after the word
    // keeps out the upper bound in "BETWEEN 1 AND 10".
    static const Regex condition =
        Regex::must(R"((?i)\b(?:WHERE|AND)\s+(?:\w+\.)?(\w+)\s*(?:[=<>!]+|(?:LIKE|IN|BETWEEN|IS)\b))");

    push_tables(statement, from, kFromWeight, cte_names, candidates);
    push_tables(statement, join, kJoinWeight, cte_names, candidates);
    if (auto clause = slice_sql_clause(statement, group_by, group_by_end)) {
        for (const auto& column : sql_clause_columns(*clause)) push_sql_candidate(candidates, kGroupByWeight, column);
    }
    if (auto clause = slice_sql_clause(statement, order_by, order_by_end)) {
        for (const auto& column : sql_clause_columns(*clause)) push_sql_candidate(candidates, kOrderByWeight, column);
    }
    condition.for_each(statement, [&](const text::Captures& c) {
        push_sql_candidate(candidates, kWhereWeight, c.str(1));
        // The final 2 limits the walk to the first two conditions.
        return true;
    }, 2);
}

// Besides exact repeats, this refuses a word when one is the beginning of the other and the
// shorter has at least four bytes: after orders, order is refused, while id and ids may stand
// together. A refused word is not recorded.
bool add_unique_word(std::vector<std::string>& used, std::string_view word) {
    for (const auto& u : used) {
        if (u == word) return false;
        std::string_view shorter = u.size() < word.size() ? std::string_view(u) : word;
        std::string_view longer = u.size() < word.size() ? word : std::string_view(u);
        if (shorter.size() >= 4 && longer.starts_with(shorter)) return false;
    }
    used.emplace_back(word);
    return true;
}

std::optional<std::string> compose_sql_name(std::vector<SqlNameCandidate> candidates) {
    // One candidate per name (ASCII case folded): the heavier, then the earlier, stays.
    std::map<std::string, std::size_t> by_name;
    // by_name stores indexes into this vector, not pointers, so they stay valid when it grows. A
    // replacement reuses the slot: Orders with weight 4 followed by orders with weight 8 leaves
    // the second, with its own order number.
    std::vector<SqlNameCandidate> unique;
    for (auto& c : candidates) {
        auto [it, fresh] = by_name.try_emplace(scan::ascii_lower(c.name), unique.size());
        if (fresh) {
            unique.push_back(std::move(c));
        } else if (c.weight > unique[it->second].weight) {
            unique[it->second] = std::move(c);
        }
    }
    // Order numbers break ties, so the result does not depend on std::sort being unstable.
    std::sort(unique.begin(), unique.end(), [](const SqlNameCandidate& a, const SqlNameCandidate& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.order < b.order;
    });

    std::vector<std::string> used;
    std::vector<std::string> parts;
    for (const auto& c : unique) {
        // Counts finished parts, not candidates tried. If orders is followed by order, the second
        // adds no new word and gives no part, so the next candidate gets its chance.
        if (parts.size() == 2) break;
        auto slug = slugify_name(c.name, kStemLimit);
        if (!slug) continue;
        std::string part;
        std::size_t pos = 0;
        // Splits the slug at dashes and rebuilds it from the words not used before; used is shared
        // by both parts, so the second cannot repeat a word of the first.
        while (pos <= slug->size()) {
            std::size_t dash = slug->find('-', pos);
            std::string_view word = std::string_view(*slug).substr(pos, dash == std::string::npos ? std::string::npos : dash - pos);
            pos = dash == std::string::npos ? slug->size() + 1 : dash + 1;
            if (!add_unique_word(used, word)) continue;
            if (!part.empty()) part += '-';
            part += word;
        }
        if (!part.empty()) parts.push_back(std::move(part));
    }
    if (parts.empty()) return std::nullopt;
    return parts.size() == 1 ? parts[0] : parts[0] + "-" + parts[1];
}

}  // namespace vornalith::langnaming::sql

/*
 * Measures a text by counts and ratios, weighs them into one score per language family, and picks
 * the families worth trying. compute_text_features fills a TextFeatures from the whole text and
 * from its lines; family_scores runs the six score functions on it and keeps the positive results;
 * candidate_families sorts these and returns either the leader alone or the whole list. The
 * regexes and word sets are shared by every call and built once, on first use. For ASCII text,
 * hand-written scans replace some of the regexes.
 */
#include "langdetect/features.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "langdetect/ascii_scan.h"
#include "langdetect/line_views.h"
#include "text/unicode.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

// The string is both pasted into a regex group and split at "|" by word_set, so a space or a regex
// metacharacter in an entry would make the two disagree.
constexpr std::string_view kFunctionWords =
    "the|is|are|was|were|be|been|being|have|has|had|do|does|did|will|would|could|should|shall|may|might|can|must|"
    "a|an|and|but|or|not|no|so|if|then|than|that|this|these|those|it|its|of|in|on|at|to|for|with|from|by|about|as|"
    "into|through|during|before|after|above|below|between|out|up|down|off|over|under|again|further|also|just|very|"
    "too|more|most|other|each|some|such|only|own|same|all|both|few|many|any|every|much|what|which|who|how|when|"
    "where|why";
constexpr std::string_view kPronouns =
    "I|you|we|they|he|she|my|your|our|their|his|her|me|us|them|mine|yours|ours|theirs|myself|yourself|ourselves|"
    "themselves";

// Counts, case-insensitively, the whole words of a list.
Regex listed_words(std::string_view words) { return Regex::must("(?i)\\b(" + std::string(words) + ")\\b"); }

// The same list, lower-cased, for the scan of ASCII texts.
std::unordered_set<std::string> word_set(std::string_view words) {
    std::unordered_set<std::string> out;
    // For "I|you" (5 bytes) the words end at 1 and, through the min, at 5, giving "i" and "you";
    // start then becomes 6, past the end, which stops the loop.
    for (std::size_t start = 0; start <= words.size();) {
        const std::size_t bar = std::min(words.find('|', start), words.size());
        std::string word(words.substr(start, bar - start));
        for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        out.insert(std::move(word));
        start = bar + 1;
    }
    return out;
}

struct FeaturePatterns {
    std::unordered_set<std::string> function_words = word_set(kFunctionWords);
    std::unordered_set<std::string> pronouns = word_set(kPronouns);
    // Members initialize in declaration order, so this must stay below both sets; above them it
    // would read sets not yet constructed. The result is 10, from "themselves".
    std::size_t longest_listed_word = [this] {
        std::size_t n = 0;
        for (const auto* set : {&function_words, &pronouns}) {
            for (const auto& w : *set) n = std::max(n, w.size());
        }
        return n;
    }();
    Regex function_word = listed_words(kFunctionWords);
    // Possessives count as well: "dog's" matches through the "s" branch, just like "it's".
    Regex contraction = Regex::must(R"((?i)\b\w+'(m|s|re|ll|t|ve|d)\b)");
    Regex greeting = Regex::must(R"((?im)^\s*(hi|hey|hello|dear|greetings)\b)");
    Regex sign_off = Regex::must(R"((?im)^\s*(thanks|thank you|regards|best|sincerely|cheers|take care)\b)");
    Regex pronoun = listed_words(kPronouns);
    // Has no (?m) because it is run on one line at a time, where ^ is already the start of that
    // line. UPDATE counts only with a SET later on the line.
    Regex sql_statement = Regex::must(
        R"((?i)^\s*(SELECT|FROM|WHERE|ORDER\s+BY|GROUP\s+BY|HAVING|INSERT\s+INTO|UPDATE\s+.*SET|DELETE\s+FROM|CREATE\s+(TABLE|INDEX|VIEW|DATABASE|SCHEMA)|ALTER\s+(TABLE|INDEX|VIEW|DATABASE|SCHEMA)|DROP\s+(TABLE|INDEX|VIEW|DATABASE|SCHEMA)|TRUNCATE|EXPLAIN|DESCRIBE|WITH\s+\w+\s+AS|MERGE)\b)");
    Regex import = Regex::must(R"((?m)^\s*(import|from\s+\S+\s+import|#include|require|use|using|\(:require|\(require)\b)");
    Regex function_definition = Regex::must(R"((?m)^\s*\(?(def[nun]?|fn|func|function|fun|sub|proc|method)\s+\w+)");
    // Matches do not overlap, so "===" counts once: "==" is taken and the "=" left over matches
    // nothing.
    Regex operator_ = Regex::must(R"((==|!=|>=|<=|&&|\|\||->|=>|::|\+=|-=|\*=|/=|%=))");
    Regex call = Regex::must(kCallPattern);
    Regex block_end = Regex::must(R"((?m)^\s*(end|fi|done|esac)\s*$)");
    Regex key_value = Regex::must(kKeyValuePattern);
    // One or two brackets are allowed on each side, so TOML's "[[bin]]" counts like "[bin]".
    Regex ini_section = Regex::must(R"((?m)^\s*\[{1,2}[\w.\-/]+\]{1,2}\s*$)");
    // A letter must follow "<" or "</" directly, so the comparison "a < b" does not open a tag.
    Regex tag = Regex::must(R"(</?[a-zA-Z][\w\-]*[^>]*>)");
    Regex pipe = Regex::must(R"(\|\s*\w)");
    Regex redirection = Regex::must(kRedirectionPattern);
    Regex shell_variable = Regex::must(R"((\$\{?\w+\}?|\$env:\w+|%\w+%))");
};

// A function-local static is initialized once, on the first call, even when several threads arrive
// together; later calls reuse the compiled regexes.
const FeaturePatterns& patterns() {
    static const FeaturePatterns p;
    return p;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct ListedWordCounts {
    std::size_t function_words = 0;
    std::size_t pronouns = 0;
};

// In ASCII text \w is [A-Za-z0-9_] and a caseless letter pairs only with the same ASCII letter, so a
// listed-word pattern matches exactly the maximal runs of word bytes that spell a listed word; one
// scan counts them for both lists, far faster than the two searches. Nothing for other text.
std::optional<ListedWordCounts> count_listed_words_ascii(std::string_view t, bool ascii, const FeaturePatterns& p) {
    if (!ascii) return std::nullopt;
    ListedWordCounts counts;
    std::string word;
    for (std::size_t i = 0; i < t.size();) {
        if (!is_ascii_word_byte(t[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && is_ascii_word_byte(t[end])) ++end;
        // A run longer than the longest listed word cannot be in either set, so it is passed over
        // without being copied or lower-cased.
        if (end - i <= p.longest_listed_word) {
            word.assign(t.substr(i, end - i));
            for (char& c : word) c = ascii_lower(c);
            counts.function_words += p.function_words.count(word);
            counts.pronouns += p.pronouns.count(word);
        }
        i = end;
    }
    return counts;
}

// The matches of [a-zA-Z']+, counted without the engine: the class holds only ASCII bytes, which
// are never part of a multi-byte character, so its matches are the maximal runs of those bytes.
std::size_t count_words(std::string_view t) {
    auto in_word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\''; };
    std::size_t n = 0;
    bool inside = false;
    for (char c : t) {
        // Counts the first byte of each run: "don't stop" has two, as the apostrophe keeps "don't"
        // whole.
        if (in_word(c) && !inside) ++n;
        inside = in_word(c);
    }
    return n;
}

// Returning 0 for a zero total keeps NaN out of the scores when a text has no words or no lines.
double ratio(double count, double total) { return total == 0 ? 0.0 : count / total; }

std::size_t indent_bytes(std::string_view line) { return line.size() - trim_start(line).size(); }

}  // namespace

std::vector<std::string_view> non_empty_lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (auto line : split_lines(text)) {
        // The line is tested trimmed but stored untrimmed, since compute_text_features measures
        // leading white space for max_indent.
        if (!trim(line).empty()) out.push_back(line);
    }
    return out;
}

// Keeps one depth per kind of bracket and does not check how the kinds nest, so "([)]" counts as
// balanced. Text without brackets is balanced too, which is why the score functions pair this flag
// with another feature.
bool brackets_balanced(std::string_view text) {
    long paren = 0, bracket = 0, brace = 0;
    bool in_string = false;
    char prev = 0;
    // Bytes stand in for characters: every character tested is ASCII, and no byte of a multi-byte
    // character is ASCII.
    for (char c : text) {
        // Brackets between double quotes are ignored; a quote right after a backslash does not
        // switch the state.
        if (c == '"' && prev != '\\') in_string = !in_string;
        if (!in_string) {
            switch (c) {
                case '(': ++paren; break;
                case ')': --paren; break;
                case '[': ++bracket; break;
                case ']': --bracket; break;
                case '{': ++brace; break;
                case '}': --brace; break;
                default: break;
            }
            // A closing bracket before its opening one fails at once; ")(" would otherwise end
            // with every depth at zero.
            if (paren < 0 || bracket < 0 || brace < 0) return false;
        }
        prev = c;
    }
    return paren == 0 && bracket == 0 && brace == 0;
}

TextFeatures compute_text_features(std::string_view t, const std::vector<std::string_view>& lines) {
    const auto& p = patterns();
    TextFeatures f;
    const bool ascii = is_ascii(t);
    f.words = count_words(t);
    f.lines = lines.size();
    const double n = static_cast<double>(f.lines);
    const double w = static_cast<double>(f.words);
    const auto listed = count_listed_words_ascii(t, ascii, p);
    // `listed` is empty for non-ASCII text, and the two regexes then do the counting here and for
    // the pronouns.
    f.function_word_ratio = ratio(listed ? listed->function_words : p.function_word.count(t), w);
    f.contractions = p.contraction.count(t);
    f.greeting = p.greeting.is_match(t);
    f.sign_off = p.sign_off.is_match(t);
    f.pronoun_ratio = ratio(listed ? listed->pronouns : p.pronoun.count(t), w);
    f.imports = p.import.count(t);
    f.function_definitions = p.function_definition.count(t);
    f.operators_per_line = ratio(p.operator_.count(t), n);
    f.block_ends = p.block_end.count(t);
    f.balanced = brackets_balanced(t);
    f.ini_sections = p.ini_section.count(t);
    std::size_t tag_bytes = 0;
    // The share of the text's bytes that lies inside tags: "<b>hi</b>" has 3 + 4 of 9 bytes, a
    // ratio of about 0.78.
    for (const auto& span : p.tag.find_all(t)) tag_bytes += span.size();
    f.tag_ratio = ratio(static_cast<double>(tag_bytes), static_cast<double>(t.size()));
    f.pipes = p.pipe.count(t);
    f.redirections = ascii ? ascii_count_redirections(t) : p.redirection.count(t);
    f.shell_variables = p.shell_variable.count(t);

    std::size_t questions = 0, sql_lines = 0, semicolons = 0, braces = 0, kv_lines = 0;
    for (auto line : lines) {
        auto trimmed = trim(line);
        if (trimmed.ends_with('?')) ++questions;
        if (trimmed.ends_with(';')) ++semicolons;
        if (contains_either(trimmed, '{', '}')) ++braces;
        if (p.sql_statement.is_match(line)) ++sql_lines;
        // A call needs "(" and a key-value line ":" or "=": lines without them are not searched.
        if (line.find('(') != std::string_view::npos && (ascii ? ascii_has_call(line) : p.call.is_match(line))) {
            ++f.call_lines;
        }
        if (contains_either(line, ':', '=') &&
            (ascii ? ascii_is_key_value(line) : p.key_value.is_match(line))) {
            ++kv_lines;
        }
        // Half the leading bytes, rounded down, so depth grows in steps of two: four spaces give
        // 2.
        f.max_indent = std::max(f.max_indent, indent_bytes(line) / 2);
    }
    f.question_ratio = ratio(questions, n);
    // Words never span a line feed and blank lines hold none, so the words of the lines are the words of T.
    f.words_per_line = ratio(w, n);
    f.sql_line_ratio = ratio(sql_lines, n);
    f.semicolon_ratio = ratio(semicolons, n);
    f.brace_ratio = ratio(braces, n);
    f.key_value_ratio = ratio(kv_lines, n);
    return f;
}

namespace {

// Trace of "Hello, can you help me fix this?": of seven words two are function words (0.29), worth
// 0.2; the question, the greeting and the two pronouns add 0.15 each, 0.65 in all.
double prose_score(const TextFeatures& f) {
    // Ratios over so few words say little: one function word in three is already 0.33.
    if (f.words < 5) return 0;
    double s = f.function_word_ratio > 0.35 ? 0.4 : f.function_word_ratio > 0.25 ? 0.2 : 0.0;
    if (f.contractions >= 2) s += 0.25;
    else if (f.contractions == 1) s += 0.15;
    if (f.question_ratio > 0.15) s += 0.15;
    else if (f.question_ratio > 0) s += 0.08;
    if (f.greeting) s += 0.15;
    if (f.sign_off) s += 0.1;
    if (f.pronoun_ratio > 0.05) s += 0.15;
    else if (f.pronoun_ratio > 0.02) s += 0.08;
    if (f.words_per_line > 10) s += 0.1;
    else if (f.words_per_line > 7) s += 0.05;
    // Signs of code take points back and can push the sum below zero, in which case family_scores
    // drops the family.
    if (f.semicolon_ratio > 0.15) s -= 0.3;
    if (f.brace_ratio > 0.25) s -= 0.2;
    if (f.imports >= 2) s -= 0.25;
    if (f.function_definitions >= 1) s -= 0.2;
    if (f.operators_per_line > 0.3) s -= 0.15;
    return s;
}

double code_score(const TextFeatures& f) {
    // A single line scores only when it opens like an SQL statement: "SELECT * FROM users;" gets
    // 0.2 for that and 0.25 for its semicolon.
    if (!(f.sql_line_ratio > 0.15 || f.lines >= 2)) return 0;
    double s = f.sql_line_ratio > 0.35 ? 0.2 : f.sql_line_ratio > 0.15 ? 0.12 : 0.0;
    if (f.imports > 2) s += 0.35;
    else if (f.imports >= 1) s += 0.2;
    if (f.function_definitions >= 2) s += 0.3;
    else if (f.function_definitions == 1) s += 0.2;
    if (f.semicolon_ratio > 0.3) s += 0.25;
    else if (f.semicolon_ratio > 0.1) s += 0.15;
    if (f.brace_ratio > 0.2) s += 0.2;
    else if (f.brace_ratio > 0.1) s += 0.1;
    if (f.operators_per_line > 0.3) s += 0.15;
    else if (f.operators_per_line > 0.1) s += 0.08;
    if (f.call_lines > 2) s += 0.2;
    else if (f.call_lines >= 1) s += 0.1;
    if (f.block_ends >= 2) s += 0.15;
    else if (f.block_ends == 1) s += 0.08;
    if (f.balanced && f.brace_ratio > 0.05) s += 0.05;
    // Contractions among many function words, or a greeting with a sign-off, suggest a message
    // that quotes code, so each pair lowers the score.
    if (f.contractions >= 2 && f.function_word_ratio > 0.35) s -= 0.3;
    if (f.greeting && f.sign_off) s -= 0.2;
    if (f.contractions >= 1 && f.words_per_line > 12) s -= 0.15;
    return s;
}

double data_score(const TextFeatures& f) {
    double s = f.key_value_ratio > 0.6 ? 0.4 : f.key_value_ratio > 0.4 ? 0.25 : f.key_value_ratio > 0.2 ? 0.1 : 0.0;
    if (f.max_indent > 2) s += 0.2;
    else if (f.max_indent >= 1) s += 0.1;
    if (f.key_value_ratio > 0.3 && f.balanced) s += 0.1;
    if (f.ini_sections >= 2) s += 0.15;
    // Quoted keys do not count as key-value lines, so JSON scores mainly here. An object written
    // as "{", an indented "a": 1 and "}" has braces on two of three lines: 0.15, plus 0.1 for its
    // two-space indent.
    if (f.brace_ratio > 0.3 && f.imports == 0 && f.function_definitions == 0) s += 0.15;
    if (f.contractions >= 2) s -= 0.2;
    if (f.pronoun_ratio > 0.04) s -= 0.15;
    if (f.question_ratio > 0.1) s -= 0.1;
    // Semicolons beside braces speak for code or block configuration, so this outweighs the 0.15
    // that braces can earn above.
    if (f.brace_ratio > 0.3 && f.semicolon_ratio > 0.2) s -= 0.35;
    return s;
}

double markup_score(const TextFeatures& f) {
    double s = f.tag_ratio > 0.3 ? 0.5 : f.tag_ratio > 0.15 ? 0.35 : f.tag_ratio > 0.05 ? 0.15 : 0.0;
    if (f.balanced && f.tag_ratio > 0.1) s += 0.1;
    return s;
}

double shell_score(const TextFeatures& f) {
    double s = f.pipes > 2 ? 0.3 : f.pipes >= 1 ? 0.15 : 0.0;
    if (f.shell_variables > 2) s += 0.25;
    else if (f.shell_variables >= 1) s += 0.1;
    if (f.redirections >= 2) s += 0.15;
    else if (f.redirections == 1) s += 0.08;
    // A pipe and a variable together earn more than their separate points: "cat $FILE | grep x"
    // gets 0.15 + 0.1 + 0.1 = 0.35.
    if (f.pipes >= 1 && f.shell_variables >= 1) s += 0.1;
    if (f.imports >= 2) s -= 0.2;
    if (f.function_definitions >= 2) s -= 0.15;
    if (f.semicolon_ratio > 0.3) s -= 0.25;
    return s;
}

double config_score(const TextFeatures& f) {
    double s = f.key_value_ratio > 0.5 ? 0.3 : f.key_value_ratio > 0.3 ? 0.15 : 0.0;
    if (f.ini_sections >= 1) s += 0.2;
    // Flat pairs favour configuration, while data_score rewards depth. "port=80" above "host=db"
    // gets 0.4 here and 0.5 there, close enough for both families to stay candidates.
    if (f.key_value_ratio > 0.4 && f.max_indent < 2) s += 0.1;
    if (f.shell_variables >= 2) s += 0.1;
    // Braces and semicolons without imports or definitions fit block configuration in the style of
    // nginx.
    if (f.semicolon_ratio > 0.15 && f.brace_ratio > 0.3 && f.imports == 0 && f.function_definitions == 0) s += 0.35;
    if (f.imports >= 2) s -= 0.2;
    if (f.contractions >= 2) s -= 0.15;
    if (f.function_word_ratio > 0.25) s -= 0.2;
    return s;
}

}  // namespace

std::vector<FamilyScore> family_scores(const TextFeatures& f) {
    // This order settles equal scores, because candidate_families sorts stably: Code at 0.25 stays
    // ahead of Data at 0.25.
    const FamilyScore all[] = {
        {LanguageFamily::Prose, prose_score(f)},   {LanguageFamily::Code, code_score(f)},
        {LanguageFamily::Data, data_score(f)},     {LanguageFamily::Markup, markup_score(f)},
        {LanguageFamily::Shell, shell_score(f)},   {LanguageFamily::Config, config_score(f)},
    };
    std::vector<FamilyScore> out;
    for (const auto& s : all) {
        if (s.score > 0) out.push_back(s);
    }
    return out;
}

std::vector<LanguageFamily> candidate_families(std::vector<FamilyScore> scores) {
    std::stable_sort(scores.begin(), scores.end(),
                     [](const FamilyScore& a, const FamilyScore& b) { return a.score > b.score; });
    std::vector<LanguageFamily> out;
    if (scores.empty()) return out;
    // A lead above 0.25 decides alone: 0.65 over 0.3 returns one family. With 0.65, 0.45 and 0.1
    // the lead is 0.2, so three are returned, the distant one included.
    if (scores.size() == 1 || scores[0].score - scores[1].score > 0.25) {
        out.push_back(scores[0].family);
        return out;
    }
    for (const auto& s : scores) out.push_back(s.family);
    return out;
}

}  // namespace vornalith::langdetect

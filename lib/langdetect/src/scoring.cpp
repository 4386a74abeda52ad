/*
 * Ranks the languages a text may be written in and names one when the evidence sets it apart. The
 * language table is compiled once, on first use, into patterns and lower-cased words. Scoring
 * reduces the text to a set of lower-cased identifiers and a literal index, then adds up strong
 * patterns, capped medium patterns and capped word hits for each language of the wanted families.
 * The list is sorted by total, and the final choice relies on that order because it compares just
 * the first two entries.
 */
#include "langdetect/scoring.h"

#include <algorithm>

#include "langdetect/builtin_pattern.h"
#include "langdetect/line_views.h"
#include "text/unicode.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct DisambiguationPair {
    std::string_view preferred;
    std::string_view other;
    // Kotlin is no superset of Java and much of their evidence reads alike, so Kotlin overturns a Java
    // lead only with at least as much strong evidence as Java has.
    bool overturn_needs_equal_strong = false;
};

// Checked against the two leading candidates in either order, so a pair is listed once. With
// "javascript" ahead of "typescript", the latter still wins if it has any strong evidence.
constexpr DisambiguationPair kDisambiguationPairs[] = {
    {"typescript", "javascript"},
    {"angular", "typescript"},
    {"angular", "javascript"},
    {"cpp", "c"},
    {"kotlin", "java", true},
};

std::string lower(std::string_view s) {
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return text::to_lower(s);
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::vector<CompiledPattern> compile_list(std::string_view id, std::span<const WeightedPattern> list) {
    std::vector<CompiledPattern> out;
    out.reserve(list.size());
    for (const auto& p : list) {
        out.push_back({compile_builtin_pattern(id, p.pattern, "bad pattern"), p.weight,
                       required_literal_choices(p.pattern)});
    }
    return out;
}

std::vector<std::string> lower_all(std::span<const std::string_view> words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (auto w : words) out.push_back(lower(w));
    return out;
}

CompiledLanguage compile_language(const LanguageDef& def) {
    return CompiledLanguage{def.id,
                            lower_all(def.vocabulary.keywords),
                            lower_all(def.vocabulary.builtins),
                            def.families,
                            compile_list(def.id, def.vocabulary.strong),
                            compile_list(def.id, def.vocabulary.medium),
                            compile_list(def.id, def.vocabulary.negative)};
}

// One shared family is enough. An empty family list on either side matches nothing, so the
// language is skipped.
bool considered(const CompiledLanguage& lang, const std::vector<LanguageFamily>& families) {
    return std::any_of(lang.families.begin(), lang.families.end(), [&](LanguageFamily f) {
        return std::find(families.begin(), families.end(), f) != families.end();
    });
}

// A matching pattern adds its weight once, however often it occurs in the text.
std::int32_t matched_weight(const std::vector<CompiledPattern>& list, std::string_view text, const LiteralIndex& index) {
    std::int32_t sum = 0;
    for (const auto& p : list) {
        if (p.matches(text, index)) sum += p.weight;
    }
    return sum;
}

// Words and tokens are both lower-cased beforehand, so the exact lookup ignores case. A word
// counts once per list that holds it, not once per occurrence in the text.
std::int32_t word_hits(const CompiledLanguage& lang, const std::unordered_set<std::string>& tokens) {
    std::int32_t hits = 0;
    for (const auto* list : {&lang.keywords, &lang.builtins}) {
        for (const auto& word : *list) {
            if (tokens.contains(word)) ++hits;
        }
    }
    return hits;
}

}  // namespace

const std::vector<CompiledLanguage>& compiled_languages() {
    static const std::vector<CompiledLanguage> languages = [] {
        std::vector<CompiledLanguage> out;
        for (const auto& def : build_language_table()) {
            // Word hits earn points only beside strong evidence, so an entry with neither strong
            // nor medium patterns would stay at 0 and could not be listed.
            if (def.vocabulary.strong.empty() && def.vocabulary.medium.empty()) continue;
            out.push_back(compile_language(def));
        }
        return out;
    }();
    return languages;
}

// Collects the distinct identifiers in lower case. "Foo foo 2bar" gives "foo" and "bar": the digit
// cannot start an identifier, so the match begins after it.
std::unordered_set<std::string> identifier_tokens(std::string_view text) {
    static const Regex identifier = Regex::must(R"([a-zA-Z_][\w]*)");
    // Distinct spellings first, so that each is lower-cased once.
    std::unordered_set<std::string_view> spellings;
    if (is_ascii(text)) {
        // On ASCII text the pattern's matches are found by a scan: a letter or "_" and the word bytes after it.
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < text.size() && is_ascii_word_byte(text[end])) ++end;
            spellings.insert(text.substr(i, end - i));
            i = end;
        }
    } else {
        for (const auto& span : identifier.find_all(text)) spellings.insert(text.substr(span.start, span.size()));
    }
    std::unordered_set<std::string> tokens;
    tokens.reserve(spellings.size());
    for (auto s : spellings) tokens.insert(lower(s));
    return tokens;
}

std::vector<LanguageScore> score_languages(std::string_view text, const std::vector<LanguageFamily>& families) {
    const auto tokens = identifier_tokens(text);
    const LiteralIndex index(text);
    std::vector<LanguageScore> scores;
    for (const auto& lang : compiled_languages()) {
        if (!considered(lang, families)) continue;
        // A single negative match rules the language out, whatever its other evidence.
        const bool excluded = std::any_of(lang.negative.begin(), lang.negative.end(),
                                          [&](const CompiledPattern& p) { return p.matches(text, index); });
        if (excluded) continue;
        const std::int32_t strong = matched_weight(lang.strong, text, index);
        const std::int32_t medium = std::min(matched_weight(lang.medium, text, index), 6);
        const std::int32_t hits = word_hits(lang, tokens);
        // Fewer than three hits may be chance, and without strong evidence they count for nothing.
        // With strong evidence, 2 hits give 0, 3 give 3 and 9 give 6.
        const std::int32_t words = (hits < 3 || strong <= 0) ? 0 : std::min(hits, 6);
        const std::int32_t total = strong + medium + words;
        // Strong 2 with two word hits totals 2 and is dropped; a third hit makes it 5 and the
        // language is listed.
        if (strong > 3 || total >= 4) scores.push_back({std::string(lang.id), strong, medium, words, total});
    }
    // Stable, so languages with equal totals keep the order of the compiled table.
    std::stable_sort(scores.begin(), scores.end(),
                     [](const LanguageScore& a, const LanguageScore& b) { return a.total > b.total; });
    return scores;
}

// Expects the scores sorted by falling total. A known pair is settled before the totals are
// compared, so its preferred language can win from second place.
std::optional<std::string> pick_top_language(const std::vector<LanguageScore>& scores) {
    if (scores.empty()) return std::nullopt;
    if (scores.size() == 1) return scores[0].id;
    const auto& top = scores[0];
    const auto& second = scores[1];
    for (const auto& pair : kDisambiguationPairs) {
        if (top.id == pair.preferred && second.id == pair.other && top.strong > 0) return top.id;
        if (top.id == pair.other && second.id == pair.preferred && second.strong > 0) {
            // Leaves the loop for the comparison of totals below. Java with strong 5 against
            // Kotlin with strong 3 stays Java if its total is higher; on equal totals nobody wins.
            if (pair.overturn_needs_equal_strong && second.strong < top.strong) break;
            return second.id;
        }
    }
    if (top.total > second.total) return top.id;
    return std::nullopt;
}

}  // namespace vornalith::langdetect

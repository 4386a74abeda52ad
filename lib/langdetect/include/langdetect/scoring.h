// Weighted-pattern scoring of the languages of the candidate families, and the choice among them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "langdetect/language_table.h"
#include "langdetect/required_literal.h"
#include "text/regex.h"

namespace vornalith::langdetect {

struct CompiledPattern {
    text::Regex regex;
    std::int32_t weight;
    std::vector<LiteralChoice> literals;  // the search is skipped when the text lacks one of them

    // `index` is the LiteralIndex of `text`.
    bool matches(std::string_view text, const LiteralIndex& index) const {
        return std::all_of(literals.begin(), literals.end(),
                           [&](const LiteralChoice& c) { return index.contains(c); }) &&
               regex.is_match(text);
    }
};

struct CompiledLanguage {
    std::string_view id;
    std::vector<std::string> keywords;  // lower case
    std::vector<std::string> builtins;  // lower case
    std::span<const LanguageFamily> families;
    std::vector<CompiledPattern> strong;
    std::vector<CompiledPattern> medium;
    std::vector<CompiledPattern> negative;
};

struct LanguageScore {
    std::string id;
    std::int32_t strong = 0;
    std::int32_t medium = 0;
    std::int32_t words = 0;
    std::int32_t total = 0;
};

// Every language with at least one strong or medium pattern, in table order; built once.
const std::vector<CompiledLanguage>& compiled_languages();

// The lower-cased identifier tokens of a text.
std::unordered_set<std::string> identifier_tokens(std::string_view text);

// The languages of the candidate families that pass the keep rule, highest total first.
std::vector<LanguageScore> score_languages(std::string_view text, const std::vector<LanguageFamily>& families);
// One language from a non-empty sorted list, or nothing on an undecided tie.
std::optional<std::string> pick_top_language(const std::vector<LanguageScore>& scores);

}  // namespace vornalith::langdetect

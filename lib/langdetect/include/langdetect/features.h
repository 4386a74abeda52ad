// Measurements of a prepared text and the family scores drawn from them, which decide the candidate
// families: the kinds of text that the late detectors and the language scoring look at.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "langdetect/language_table.h"

namespace vornalith::langdetect {

struct TextFeatures {
    std::size_t words = 0;              // W
    std::size_t lines = 0;              // N
    double function_word_ratio = 0;     // fw
    std::size_t contractions = 0;       // Cn
    double question_ratio = 0;          // q
    double words_per_line = 0;          // wpl
    bool greeting = false;
    bool sign_off = false;
    double pronoun_ratio = 0;           // pron
    double sql_line_ratio = 0;          // sql
    double semicolon_ratio = 0;         // semi
    double brace_ratio = 0;             // brace
    std::size_t imports = 0;            // I
    std::size_t function_definitions = 0;  // F
    double operators_per_line = 0;      // op
    std::size_t call_lines = 0;         // K
    std::size_t block_ends = 0;         // E
    double key_value_ratio = 0;         // kv
    std::size_t max_indent = 0;         // M
    bool balanced = false;              // B
    std::size_t ini_sections = 0;       // S
    double tag_ratio = 0;               // tag
    std::size_t pipes = 0;              // P
    std::size_t redirections = 0;       // R
    std::size_t shell_variables = 0;    // V
};

struct FamilyScore {
    LanguageFamily family;
    double score;
};

// The non-empty lines of a prepared text, untrimmed.
std::vector<std::string_view> non_empty_lines(std::string_view text);

TextFeatures compute_text_features(std::string_view text, const std::vector<std::string_view>& lines);
// Parenthesis, bracket and brace counters outside double-quoted strings never go negative and end at zero.
bool brackets_balanced(std::string_view text);
// Scores greater than zero, in family order (Prose, Code, Data, Markup, Shell, Config).
std::vector<FamilyScore> family_scores(const TextFeatures& f);
// Best first; several families only when the best leads the second by no more than 0.25.
std::vector<LanguageFamily> candidate_families(std::vector<FamilyScore> scores);

}  // namespace vornalith::langdetect

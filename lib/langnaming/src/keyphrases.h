// Statistical key-phrase extraction from a single document (the YAKE method): candidate phrases of
// one or more adjacent words are scored from the casing, position, frequency, context and sentence
// spread of their words; a lower score is a better phrase.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vornalith::langnaming {

struct KeyphraseSettings {
    std::size_t max_words;       // phrases of 1 to max_words adjacent words
    std::size_t window;          // words on each side that count as a word's context
    std::size_t min_chars;       // shorter phrases are not reported
    bool remove_duplicates;
    double duplicate_threshold;  // similarity above this drops the worse phrase
    bool strict_capital;      // capitalised: upper-case first letter and no other upper-case letter
    std::size_t count;           // phrases asked for
};

struct Keyphrase {
    std::string surface;  // the words of the first occurrence, joined by single spaces
    std::string lowered;
    double score;
};

struct KeyphraseVocabulary {
    const std::unordered_set<std::string>& stop_words;  // lower-case
    std::u32string_view punctuation;
};

// The best phrases, best first. The text is split into sentences and words here.
std::vector<Keyphrase> extract_keyphrases(std::string_view text, const KeyphraseVocabulary& vocabulary,
                                          const KeyphraseSettings& settings);

// Similarity of two phrases in [0, 1]: twice their longest common subsequence over their total
// length, in characters.
double phrase_similarity(std::u32string_view a, std::u32string_view b);

}  // namespace vornalith::langnaming

// The languages the detector knows, in their fixed table order, with what each language is recognised
// by: file names, interpreter lines, an optional custom detector and a scoring vocabulary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::langdetect {

inline constexpr std::size_t kLanguageCount = 43;

enum class LanguageFamily : std::uint8_t { Prose = 0, Data = 1, Markup = 2, Code = 3, Shell = 4, Config = 5 };

struct WeightedPattern {
    std::string_view pattern;
    std::int32_t weight;
};

// Answers whether a prepared text is in the detector's language; `truncated` says the text was cut
// at the detection cap, so a detector that checks the end of the text must tolerate a broken end.
using CustomDetector = bool (*)(std::string_view text, bool truncated);

struct DetectorSlot {
    CustomDetector detect;
    std::uint8_t priority;  // 70 or less: runs before the family scores
    // Families that also let a late detector run, besides its language's own.
    std::span<const LanguageFamily> also_asked_for = {};
};

struct Vocabulary {
    std::span<const std::string_view> keywords;
    std::span<const std::string_view> builtins;
    std::span<const WeightedPattern> strong;
    std::span<const WeightedPattern> medium;
    std::span<const WeightedPattern> negative;
};

struct LanguageDef {
    std::string_view id;
    std::span<const std::string_view> extensions;  // with the leading dot, lower case
    std::span<const std::string_view> file_names;  // exact, lower case
    std::span<const std::string_view> file_name_patterns;
    std::span<const std::string_view> interpreter_patterns;
    std::span<const LanguageFamily> families;
    Vocabulary vocabulary;
    std::optional<DetectorSlot> detector;
};

// The 43 records in table order (constant data).
const std::array<LanguageDef, kLanguageCount>& build_language_table();
// The scoring vocabulary of each language, in table order.
const std::array<Vocabulary, kLanguageCount>& vocabularies();

}  // namespace vornalith::langdetect

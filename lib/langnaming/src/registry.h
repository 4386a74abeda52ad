// The naming profiles: one per language, each naming text through a pattern table or an extractor.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "extractors.h"

namespace vornalith::langnaming {

struct NamePattern {
    std::string_view pattern;
    unsigned group = 1;
    std::uint8_t weight = 0;
};

struct PatternTable {
    std::span<const NamePattern> patterns;
    std::span<const std::string_view> ignore;
};

using NameExtractor = RawName (*)(std::string_view capped);

using NamingStrategy = std::variant<PatternTable, NameExtractor>;

struct NamingProfile {
    std::string_view language;
    std::string_view extension;
    NamingStrategy strategy;
};

using NamingRegistry = std::unordered_map<std::string_view, NamingProfile>;

const NamingRegistry& naming_registry();
const NamingProfile& default_naming_profile();
// The profile of exactly `language`, else the default (plain-text) profile.
const NamingProfile& profile_for_language(std::string_view language);

// The raw name a pattern table draws from the content: the first three matches of each row, weighed.
RawName name_from_pattern_table(const PatternTable& table, std::string_view capped);

}  // namespace vornalith::langnaming

// Candidate names and the routines that turn what a namer finds into a finished file stem.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::langnaming {

enum class NameSuffixKind : std::uint8_t { None = 0, Email = 1, Prompt = 2 };

// One possible name, exactly as captured; a larger weight is better.
struct NameCandidate {
    std::string name;
    std::uint8_t weight = 0;
};

// Names that say nothing about the content ("main", "init", "test", ...); exact, case-sensitive.
bool is_generic_name(std::string_view name);

// The best-weighted candidate that is not generic; among equal weights the first collected wins.
// The list is reordered.
std::optional<std::string> rank_candidates(std::vector<NameCandidate>& candidates);

// Like rank_candidates, but skips the caller's `ignore` words (exact) instead of the generic names.
std::optional<std::string> pick_ranked_name(std::vector<NameCandidate>& candidates,
                                            std::span<const std::string_view> ignore);

// Group 1 of the first of the first three matches of each pattern, in list order, that is neither
// empty nor generic. Patterns are compiled on each call; one that does not compile is skipped.
std::optional<std::string> first_capture_name(std::string_view content, std::span<const std::string_view> patterns);

// A lower-case, hyphen-separated slug of at most `limit` bytes, or nothing when no word is left.
std::optional<std::string> slugify_name(std::string_view raw, std::size_t limit);

// The slug of `raw` with the "-email" or "-prompt" suffix, 60 bytes at most in all.
std::optional<std::string> finalize_suggested_name(std::optional<std::string> raw, NameSuffixKind kind);

// Longest finished stem, suffix included.
inline constexpr std::size_t kStemLimit = 60;

// Helpers the namers share.

// `s` without Unicode white space at either end.
std::string_view trim_space(std::string_view s);
// The lines of a text: split after each line feed, the line feed and a carriage return right before
// it removed; a final line feed adds no empty line.
std::vector<std::string_view> split_lines(std::string_view s);
// Cuts `s` to at most `limit` bytes on a character boundary; when the last `separator` before that
// boundary stands at index 11 or later the cut goes just before it instead.
std::string_view shorten_at_separator(std::string_view s, std::size_t limit, char separator);

}  // namespace vornalith::langnaming

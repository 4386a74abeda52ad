// Scanning helpers of the code namers: word lists, path segments and the "first N matches"
// candidate collection that most namers are built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared.h"
#include "text/regex.h"

namespace vornalith::langnaming::scan {

using text::Captures;
using text::Regex;
using WordList = std::span<const std::string_view>;

// `s` without Unicode white space at its start.
std::string_view trim_start(std::string_view s);
// The first `count` lines (see split_lines).
std::vector<std::string_view> first_lines(std::string_view s, std::size_t count);

bool one_of(std::string_view word, WordList list);
// The text after the last `sep`, or the whole text when it holds none.
std::string_view after_last(std::string_view s, std::string_view sep);
std::string ascii_lower(std::string_view s);

// Visits the first `limit` matches (a visited match counts whether or not it is used).
void each_match(const Regex& re, std::string_view content, std::size_t limit,
                const std::function<void(const Captures&)>& visit);

// Appends group 1 of each of the first `limit` matches with `weight`, except the words of `skip`.
void collect(std::vector<NameCandidate>& out, const Regex& re, std::string_view content, std::size_t limit,
             std::uint8_t weight, WordList skip = {});

// Group 1 of the first match, or nothing.
std::optional<std::string> first_group(const Regex& re, std::string_view content);

}  // namespace vornalith::langnaming::scan

// File-name suggestion: a file stem drawn from a text's content, per language.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vornalith::langnaming {

struct NameSuggestion {
    std::optional<std::string> stem;  // nothing when the content yields no name
    std::string language;             // the language the stem was made for
};

// Names `content` by the rules of its language. A hint that is empty or "auto" asks for detection
// (plain text when nothing is detected); any other hint is taken as the language unchanged.
NameSuggestion suggest_name_for_content(std::string_view content, std::string_view language_hint);

struct SuggestedFileName {
    std::string file_name;  // stem (or the timestamp stem at `now`), "." and the profile's extension
    std::string language;
};

SuggestedFileName suggest_file_name(std::string_view content, std::string_view language_hint,
                                    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The default extension (without a dot) of a language's naming profile ("txt" for unknown ones).
std::string extension_for_language(std::string_view language);

// "jotta-DD-mon-YYYY-HHMM" in UTC; a time before 1970 counts as 1970-01-01 00:00.
std::string timestamp_name(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace vornalith::langnaming

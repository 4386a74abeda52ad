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

NameSuggestion suggest_name_for_content(std::string_view content, std::string_view language_hint);

// The default extension (without a dot) of a language's naming profile ("txt" for unknown ones).
std::string extension_for_language(std::string_view language);

// "jotta-DD-mon-YYYY-HHMM" in UTC.
std::string timestamp_name(std::chrono::system_clock::time_point now);

}  // namespace vornalith::langnaming

// Language detection: the language identifier of a text from its file name and content.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::langdetect {

// The language of `content`, helped by `file_name` when given; nothing when no language is recognised.
// Only the first 50,000 bytes of the content are examined. Safe to call from any number of threads.
std::optional<std::string> detect_text_language(std::string_view content,
                                                std::optional<std::string_view> file_name = std::nullopt);

// The language that a file name or path alone implies (exact names, patterns, extensions), or nothing.
std::optional<std::string> language_from_file_name(std::string_view file_name);
// The same lookup, under the name of the command that exposes it.
inline std::optional<std::string> detect_by_filename(std::string_view file_name) {
    return language_from_file_name(file_name);
}

// The 43 language identifiers in table order, `angular` to `yaml`.
const std::vector<std::string>& known_language_ids();
// `id` when it is a known identifier (exact comparison), otherwise "text".
std::string canonical_language_id(std::string_view id);

}  // namespace vornalith::langdetect

// Language detection: the language identifier of a text from its file name and content.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornalith::langdetect {

// The language of `content`, helped by `file_name` when given; nothing when no language is recognised.
std::optional<std::string> detect_text_language(std::string_view content,
                                                std::optional<std::string_view> file_name = std::nullopt);

// The language that a file name alone implies (exact names, patterns, extensions), or nothing.
std::optional<std::string> detect_by_filename(std::string_view file_name);

}  // namespace vornalith::langdetect

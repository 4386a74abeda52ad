// The sixteen custom detectors. Each takes the prepared text (capped, without BOM, trimmed, never
// empty) and the truncated flag, and answers whether the text is in its language.
#pragma once

#include <string>
#include <string_view>

namespace vornalith::langdetect {

// Data formats.
bool has_json_shape(std::string_view text);
bool looks_like_json(std::string_view text, bool truncated);
bool looks_like_jsonl(std::string_view text, bool truncated);
bool looks_like_csv(std::string_view text, bool truncated);
bool looks_like_toml(std::string_view text, bool truncated);
bool looks_like_yaml(std::string_view text, bool truncated);

// Markup.
bool looks_like_svelte(std::string_view text, bool truncated);
bool looks_like_vue(std::string_view text, bool truncated);
bool looks_like_html(std::string_view text, bool truncated);
bool looks_like_xml(std::string_view text, bool truncated);
bool looks_like_markdown(std::string_view text, bool truncated);
// The text without the contents of fenced and indented code blocks, which the Markdown detector
// checks for marks of program code.
std::string markdown_prose_view(std::string_view text);

// Code and configuration.
bool looks_like_php(std::string_view text, bool truncated);
bool looks_like_dockerfile(std::string_view text, bool truncated);
bool looks_like_scss(std::string_view text, bool truncated);
bool looks_like_sass(std::string_view text, bool truncated);
bool looks_like_sql(std::string_view text, bool truncated);

// Prompts for language models.
bool looks_like_prompt(std::string_view text, bool truncated);

}  // namespace vornalith::langdetect

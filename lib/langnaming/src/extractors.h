// The extractors of the naming profiles. Each takes the capped content (at most 5,000 bytes, cut on a
// character boundary) and answers a raw name, or nothing when the content yields none. They never
// fail, read no file and change no shared state; the pipeline slugs what they answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shared.h"

namespace vornalith::langnaming {

using RawName = std::optional<std::string>;

// Structured data
RawName name_from_csv_header(std::string_view capped);
RawName name_from_json_text(std::string_view capped);
RawName name_from_jsonl(std::string_view capped);
RawName name_from_yaml(std::string_view capped);
RawName name_from_toml(std::string_view capped);

// Markup
RawName name_from_markup(std::string_view capped);  // xml, svelte, vue, angular; last resort of jinja
RawName name_from_html(std::string_view capped);
RawName name_from_markdown(std::string_view capped);

// Code
RawName name_from_javascript(std::string_view capped);
RawName name_from_typescript(std::string_view capped);
RawName name_from_python(std::string_view capped);
RawName name_from_rust(std::string_view capped);
RawName name_from_java(std::string_view capped);
RawName name_from_kotlin(std::string_view capped);
RawName name_from_scala(std::string_view capped);
RawName name_from_go(std::string_view capped);
RawName name_from_c(std::string_view capped);
RawName name_from_cpp(std::string_view capped);
RawName name_from_csharp(std::string_view capped);
RawName name_from_ruby(std::string_view capped);
RawName name_from_php(std::string_view capped);
RawName name_from_shell(std::string_view capped);
RawName name_from_cmd(std::string_view capped);
RawName name_from_dockerfile(std::string_view capped);
RawName name_from_sql(std::string_view capped);
RawName name_from_css(std::string_view capped);
RawName name_from_stylesheet(std::string_view capped);  // sass and scss: hands the content to name_from_css
RawName name_from_perl(std::string_view capped);
RawName name_from_clojure(std::string_view capped);
RawName name_from_jinja(std::string_view capped);
RawName name_from_powershell(std::string_view capped);
RawName name_from_nginx(std::string_view capped);

// Prose, e-mail and prompts. name_from_prose reports the suffix the finished stem should carry;
// prose_extractor is the same namer with that kind dropped (the email and prompt profiles).
std::optional<std::pair<std::string, NameSuffixKind>> name_from_prose(std::string_view capped);
RawName prose_extractor(std::string_view capped);

// Key-phrase fallback of the prose and SQL namers.
RawName extract_keywords(std::string_view capped);

}  // namespace vornalith::langnaming

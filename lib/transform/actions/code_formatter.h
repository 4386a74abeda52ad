// The formatting actions' way to the code formatters: prettier and sql-formatter, run by the
// formatter library in its own JavaScript context.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "transform/actions/text_result.h"
#include "transform/indent.h"

namespace vornalith::transform::actions {

// Options of one formatter run. How the settings map to the formatters' options:
//
//   setting                              prettier                   sql-formatter
//   line width 120                       printWidth: 120            (none; it breaks every clause)
//   tabs chosen by the indentation       useTabs                    useTabs
//   indentation width (also tab width)   tabWidth                   tabWidth
//   line ending "auto"                   endOfLine: "auto"          (writes LF; see sql.format)
//   no space forced after "//"           (prettier never adds one)  -
//   upper-case keywords                  -                          keywordCase: "upper"
//   one line break between queries       -                          linesBetweenQueries: 1
//
// Code embedded in HTML and Markdown stays as written (embeddedLanguageFormatting: "off"); YAML is
// always indented with spaces.
nlohmann::json prettier_options(std::string_view parser, const ResolvedIndent& indent);
nlohmann::json sql_options(const ResolvedIndent& indent);

// `kind` is a prettier parser name or "sql". The text, or the formatter's message (one line with
// its line and column); a formatter that could not start answers its own sentence.
struct CodeFormatResult {
    bool ok = false;
    bool unavailable = false;  // the formatters could not start: `text` holds why
    std::string text;
};
CodeFormatResult run_code_formatter(std::string_view kind, std::string_view text, const nlohmann::json& options);

// The formatters' answer to a text nested beyond their stack (the script says the same).
inline constexpr std::string_view kNestedTooDeeply = "The text is nested too deeply to format.";

}  // namespace vornalith::transform::actions

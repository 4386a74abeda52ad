// The formatting actions' way to the code formatters: prettier and sql-formatter, run by the
// formatter library in a helper process that a cancel or a runaway format ends.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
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
// its line and column, or why it was stopped); a formatter that could not start answers its own
// sentence, and a request cancelled while it waits or runs answers "Transformation cancelled.".
struct CodeFormatResult {
    bool ok = false;
    bool unavailable = false;  // no formatter answered: `text` is the whole sentence
    std::string text;
};
CodeFormatResult run_code_formatter(std::string_view kind, std::string_view text, const nlohmann::json& options,
                                    const std::atomic<bool>& cancelled);

// The formatters' answer to a text nested beyond their stack (the script says the same).
inline constexpr std::string_view kNestedTooDeeply = "The text is nested too deeply to format.";

}  // namespace vornalith::transform::actions

/*
 * Builds the JSON options for prettier and for SQL, and runs the shared formatter with them. The
 * caller picks the options that match `kind`, since run_code_formatter passes both on without
 * comparing them.
 */
#include "transform/actions/code_formatter.h"

#include "formatter/runner.h"

namespace vornalith::transform::actions {

namespace {

constexpr int kLineWidth = 120;

}  // namespace

nlohmann::json prettier_options(std::string_view parser, const ResolvedIndent& indent) {
    return {{"parser", parser},
            {"printWidth", kLineWidth},
            {"useTabs", indent.use_tabs},
            {"tabWidth", indent.width},
            {"endOfLine", "auto"}};
}

nlohmann::json sql_options(const ResolvedIndent& indent) {
    return {{"language", "sql"},
            {"useTabs", indent.use_tabs},
            {"tabWidth", indent.width},
            {"keywordCase", "upper"},
            {"linesBetweenQueries", 1}};
}

CodeFormatResult run_code_formatter(std::string_view kind, std::string_view text, const nlohmann::json& options) {
    formatter::FormatAnswer answer = formatter::shared_formatter().format(kind, text, options.dump());
    // One text field serves both outcomes, so callers must look at `ok` before treating it as
    // formatted code.
    return {answer.ok, answer.unavailable, answer.ok ? std::move(answer.text) : std::move(answer.error)};
}

}  // namespace vornalith::transform::actions

/*
 * Builds the option objects for prettier and sql-formatter and passes a text with them to the
 * shared formatter, turning its answer into a CodeFormatResult. The options travel as serialized
 * JSON, so their keys must be spelled exactly as the formatters know them.
 */
#include "actions/code_formatter.h"

#include "formatter/runner.h"
#include "transform/contract.h"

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

CodeFormatResult run_code_formatter(std::string_view kind, std::string_view text, const nlohmann::json& options,
                                    const std::atomic<bool>& cancelled) {
    using Status = formatter::FormatAnswer::Status;
    formatter::FormatAnswer answer = formatter::shared_formatter().format(kind, text, options.dump(), &cancelled);
    switch (answer.status) {
    case Status::formatted:
        return {true, false, std::move(answer.text)};
    case Status::failed:
        return {false, false, std::move(answer.text)};
    case Status::unavailable:
        return {false, true, std::move(answer.text)};
    // Leaves the switch for the return below, where `unavailable` is set so that the cancel
    // sentence counts as the whole message and not as a complaint about the text.
    case Status::cancelled:
        break;
    }
    return {false, true, std::string(kCancelledMessage)};
}

}  // namespace vornalith::transform::actions

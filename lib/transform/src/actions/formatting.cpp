// Code formatting in ten languages and TypeScript declarations from JSON. The layout is the
// formatters' own (code_formatter.h), except JSON and TOML, which the core lays out itself; this
// file picks each action's options and messages and makes the few changes of its own: a final line
// feed after SQL, Markdown's byte order mark and line ending.
#include "actions/code_formatter.h"
#include "actions/json_layout.h"
#include "actions/json_typescript.h"
#include "actions/toml_layout.h"
#include "families.h"

namespace vornalith::transform {

namespace {

using actions::CodeFormatResult;

struct FormatAction {
    std::string_view error_prefix;
    std::string_view success;
    std::string_view unchanged;
};

TransformOutcome formatted_outcome(TransformContext& context, const FormatAction& action, CodeFormatResult result) {
    if (result.unavailable) return TransformOutcome::failure(std::move(result.text));
    if (!result.ok) return TransformOutcome::failure(std::string(action.error_prefix) + result.text);
    return finish_text_transformation(context, std::move(result.text), action.success, action.unchanged);
}

// Runs one prettier parser over the whole request text with the request's indentation.
TransformOutcome format_with_prettier(TransformContext& context, std::string_view parser, const FormatAction& action,
                                      const nlohmann::json& options = nlohmann::json::object()) {
    if (auto cancelled = check_cancelled(context)) return *cancelled;
    nlohmann::json all = actions::prettier_options(parser, resolve_indent_style(context.params, context.text));
    all.update(options);
    return formatted_outcome(context, action,
                             actions::run_code_formatter(parser, context.text, all, context.cancelled));
}

// Laid out in the core rather than by prettier, whose syntax tree took 400 times the text in memory.
TransformOutcome transform_json_format(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return *cancelled;
    auto laid_out = actions::layout_json(context.text, resolve_indent_style(context.params, context.text),
                                         [&] { return context.is_cancelled(); });
    if (!laid_out.ok()) {
        const std::string& error = laid_out.error();
        if (error == kCancelledMessage || error == kOutputTooLargeMessage) return TransformOutcome::failure(error);
        return TransformOutcome::failure("Invalid JSON: " + error);
    }
    return finish_text_transformation(context, std::move(laid_out.value()), "Formatted JSON.",
                                      "JSON is already formatted.");
}

TransformOutcome transform_javascript_format(TransformContext& context) {
    return format_with_prettier(context, "babel",
                                {"Invalid JavaScript: ", "Formatted JavaScript.", "JavaScript is already formatted."},
                                {{"filepath", "file.js"}});
}

TransformOutcome transform_typescript_format(TransformContext& context) {
    return format_with_prettier(context, "typescript",
                                {"Invalid TypeScript: ", "Formatted TypeScript.", "TypeScript is already formatted."},
                                {{"filepath", "file.ts"}});
}

TransformOutcome transform_css_format(TransformContext& context) {
    return format_with_prettier(context, "css", {"Invalid CSS: ", "Formatted CSS.", "CSS is already formatted."});
}

TransformOutcome transform_html_format(TransformContext& context) {
    return format_with_prettier(context, "html", {"Invalid HTML: ", "Formatted HTML.", "HTML is already formatted."},
                                {{"embeddedLanguageFormatting", "off"}});
}

TransformOutcome transform_svelte_format(TransformContext& context) {
    return format_with_prettier(context, "svelte",
                                {"Invalid Svelte: ", "Formatted Svelte.", "Svelte is already formatted."});
}

TransformOutcome transform_yaml_format(TransformContext& context) {
    return format_with_prettier(context, "yaml", {"Invalid YAML: ", "Formatted YAML.", "YAML is already formatted."},
                                {{"useTabs", false}});
}

// The line ending a text keeps: the character before its last line feed decides.
std::string_view line_ending_of(std::string_view text) {
    const std::size_t last = text.rfind('\n');
    return last != std::string_view::npos && last > 0 && text[last - 1] == '\r' ? "crlf" : "lf";
}

std::string with_line_ending(std::string_view text, std::string_view ending) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && ending == "crlf") out += '\r';
        out += text[i];
    }
    return out;
}

// The formatters' parsers recurse per level of nesting, and their time grows faster than the depth
// long before their stack gives out, so a text nested deeper than this is refused before it
// reaches them: past a few thousand levels they use up the whole time budget and then their stack
// or memory, and the answer would name the wrong cause.
constexpr std::size_t kMaxNestingDepth = 1000;

TransformOutcome nested_too_deeply(const FormatAction& action) {
    return TransformOutcome::failure(std::string(action.error_prefix) + std::string(actions::kNestedTooDeeply));
}

// Parentheses are counted wherever they stand, in strings and comments too: a thousand of them
// unclosed there is no query anyone formats.
bool parentheses_nest_too_deeply(std::string_view text) {
    std::size_t depth = 0;
    for (const char c : text) {
        if (c == '(' && ++depth > kMaxNestingDepth) return true;
        if (c == ')' && depth > 0) --depth;
    }
    return false;
}

TransformOutcome transform_sql_format(TransformContext& context) {
    static constexpr FormatAction kAction{"Invalid SQL: ", "Formatted SQL.", "SQL is already formatted."};
    if (auto cancelled = check_cancelled(context)) return *cancelled;
    if (parentheses_nest_too_deeply(context.text)) return nested_too_deeply(kAction);
    CodeFormatResult result = actions::run_code_formatter(
        "sql", context.text, actions::sql_options(resolve_indent_style(context.params, context.text)),
        context.cancelled);
    if (result.ok) {
        if (!result.text.ends_with('\n')) result.text += '\n';
        result.text = with_line_ending(result.text, line_ending_of(result.text));
    }
    return formatted_outcome(context, kAction, std::move(result));
}

// The length of the list marker at the start of `rest` ("-", "+", "*", or up to nine digits and "."
// or ")", followed by a space or tab), or 0.
std::size_t list_marker_length(std::string_view rest) {
    std::size_t n = 0;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+' || rest[0] == '*')) {
        n = 1;
    } else {
        while (n < rest.size() && n < 9 && rest[n] >= '0' && rest[n] <= '9') ++n;
        if (n == 0 || n >= rest.size() || (rest[n] != '.' && rest[n] != ')')) return 0;
        ++n;
    }
    return n < rest.size() && (rest[n] == ' ' || rest[n] == '\t') ? n : 0;
}

// Containers opened on one line: block quotes and list items in any mix ("> - > - x"). The
// Markdown parser takes time quadratic in their depth before its stack gives out (50 s for 100,000
// quotes). Nesting by indentation needs text quadratic in the depth, so the text's size bounds it.
bool containers_nest_too_deeply(std::string_view text) {
    std::size_t depth = 0;
    bool line_start = true;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            depth = 0;
            line_start = true;
            ++i;
        } else if (!line_start || c == ' ' || c == '\t') {
            ++i;
        } else if (c == '>') {
            if (++depth > kMaxNestingDepth) return true;
            ++i;
        } else if (const std::size_t marker = list_marker_length(text.substr(i)); marker > 0) {
            if (++depth > kMaxNestingDepth) return true;
            i += marker;
        } else {
            line_start = false;
        }
    }
    return false;
}

TransformOutcome transform_markdown_format(TransformContext& context) {
    static constexpr FormatAction kAction{"Invalid Markdown: ", "Formatted Markdown.",
                                          "Markdown is already formatted."};
    if (auto cancelled = check_cancelled(context)) return *cancelled;
    if (containers_nest_too_deeply(context.text)) return nested_too_deeply(kAction);
    std::string_view text = context.text;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Markdown takes only the line width and ending; code blocks keep their text.
    nlohmann::json options = {{"parser", "markdown"},
                              {"printWidth", 120},
                              {"endOfLine", line_ending_of(text)},
                              {"embeddedLanguageFormatting", "off"}};
    return formatted_outcome(context, kAction,
                             actions::run_code_formatter("markdown", text, options, context.cancelled));
}

TransformOutcome transform_toml_format(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return *cancelled;
    auto laid_out = actions::layout_toml(context.text, resolve_indent_style(context.params, context.text));
    if (!laid_out.ok()) return TransformOutcome::failure("Invalid TOML: " + laid_out.error());
    return finish_text_transformation(context, std::move(laid_out.value()), "Formatted TOML.",
                                      "TOML is already formatted.");
}

TransformOutcome transform_json_to_typescript(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return *cancelled;
    auto source = actions::typescript_declaration(context.text, [&] { return context.is_cancelled(); });
    if (!source.ok()) return TransformOutcome::failure(source.error());
    nlohmann::json options = actions::prettier_options("typescript", resolve_indent_style(context.params, context.text));
    options["filepath"] = "generated.ts";
    CodeFormatResult result =
        actions::run_code_formatter("typescript", source.value(), options, context.cancelled);
    if (result.unavailable) return TransformOutcome::failure(result.text);
    if (!result.ok) return TransformOutcome::failure("Failed to format generated TypeScript: " + result.text);
    return finish_text_transformation(context, std::move(result.text), "Generated TypeScript from JSON.",
                                      "JSON already matches the generated TypeScript output.");
}

}  // namespace

void register_formatting_actions(ActionTable& table) {
    table.add(TransformAction::json_format, &transform_json_format);
    table.add(TransformAction::sql_format, &transform_sql_format);
    table.add(TransformAction::javascript_format, &transform_javascript_format);
    table.add(TransformAction::typescript_format, &transform_typescript_format);
    table.add(TransformAction::css_format, &transform_css_format);
    table.add(TransformAction::html_format, &transform_html_format);
    table.add(TransformAction::svelte_format, &transform_svelte_format);
    table.add(TransformAction::yaml_format, &transform_yaml_format);
    table.add(TransformAction::markdown_format, &transform_markdown_format);
    table.add(TransformAction::toml_format, &transform_toml_format);
    table.add(TransformAction::json_to_typescript, &transform_json_to_typescript);
}

}  // namespace vornalith::transform

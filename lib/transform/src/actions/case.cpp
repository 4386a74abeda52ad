// Case actions: whole-text upper and lower case, the four identifier styles line by line, and sponge case.
#include "actions/case_conversion.h"
#include "families.h"

namespace vornalith::transform {

namespace {

using actions::CaseStyle;

// Common ending of the case actions. A conversion that failed, which includes one that was
// cancelled, becomes a failure outcome with its own message; otherwise the new text is moved on
// together with both status sentences.
TransformOutcome finish(TransformContext& context, Result<std::string> result, std::string_view success,
                        std::string_view unchanged) {
    if (!result.ok()) return TransformOutcome::failure(result.error());
    return finish_text_transformation(context, std::move(result.value()), success, unchanged);
}

// The returned check holds a reference to the context, so it must not outlive the action that made
// it. It may be called from several threads at once when the conversion by line splits a big text.
actions::CancelCheck cancel_check(const TransformContext& context) {
    return [&context] { return context.is_cancelled(); };
}

TransformOutcome transform_text_uppercase(TransformContext& context) {
    return finish(context, actions::to_upper_case(context.text, cancel_check(context)), "Converted to uppercase.",
                  "Text is already uppercase.");
}

TransformOutcome transform_text_lowercase(TransformContext& context) {
    return finish(context, actions::to_lower_case(context.text, cancel_check(context)), "Converted to lowercase.",
                  "Text is already lowercase.");
}

TransformOutcome transform_text_sponge_case(TransformContext& context) {
    return finish(context, actions::to_sponge_case(context.text, cancel_check(context)), "Applied sponge case.",
                  "Text is already in sponge case.");
}

// The four identifier styles differ only in the style value and their sentences, so they share
// this path. Conversion goes line by line here, unlike upper, lower and sponge case, which treat
// the text as one run.
TransformOutcome by_line(TransformContext& context, CaseStyle style, std::string_view success,
                         std::string_view unchanged) {
    return finish(context, actions::convert_case_by_line(context.text, style, cancel_check(context)), success,
                  unchanged);
}

TransformOutcome transform_text_camel_case(TransformContext& context) {
    return by_line(context, CaseStyle::camel, "Converted to camelCase.", "Text is already in camelCase.");
}

TransformOutcome transform_text_snake_case(TransformContext& context) {
    return by_line(context, CaseStyle::snake, "Converted to snake_case.", "Text is already in snake_case.");
}

TransformOutcome transform_text_kebab_case(TransformContext& context) {
    return by_line(context, CaseStyle::kebab, "Converted to kebab-case.", "Text is already in kebab-case.");
}

TransformOutcome transform_text_title_case(TransformContext& context) {
    return by_line(context, CaseStyle::title, "Converted to Title Case.", "Text is already in Title Case.");
}

}  // namespace

// Ties the action identifiers to the functions above, which are otherwise reachable only inside
// this namespace block. A new case action needs its own entry here to be found through the table.
void register_case_actions(ActionTable& table) {
    table.add(TransformAction::text_uppercase, &transform_text_uppercase);
    table.add(TransformAction::text_lowercase, &transform_text_lowercase);
    table.add(TransformAction::text_camel_case, &transform_text_camel_case);
    table.add(TransformAction::text_snake_case, &transform_text_snake_case);
    table.add(TransformAction::text_kebab_case, &transform_text_kebab_case);
    table.add(TransformAction::text_title_case, &transform_text_title_case);
    table.add(TransformAction::text_sponge_case, &transform_text_sponge_case);
}

}  // namespace vornalith::transform

// JSON actions (minify, validate, lines and arrays, key sorting) and JSON key case, which rewrites
// only the key literals that change and keeps every other byte of the text.
#include <algorithm>

#include "actions/case_conversion.h"
#include "actions/json_model.h"
#include "families.h"
#include "text/unicode.h"

namespace vornalith::transform {

namespace {

using actions::JsonReading;
using actions::JsonReadOptions;
using actions::JsonValue;

// The returned function holds a reference to the context, so it must not outlive it.
actions::CancelCheck cancel_check(const TransformContext& context) {
    return [&context] { return context.is_cancelled(); };
}

TransformOutcome reading_failure(std::string_view prefix, const std::string& error) {
    return TransformOutcome::failure(actions::json_reading_failure(prefix, error));
}

// Checks `text` by the lenient reading: nothing, or the sentence saying why it is not JSON.
std::optional<std::string> parse_json_input(const TransformContext& context,
                                            const actions::JsonKeyVisitor* on_key = nullptr) {
    const actions::CancelCheck cancelled = cancel_check(context);
    // The options carry pointers to `cancelled` and the visitor, which need to live only until
    // read_json returns.
    JsonReadOptions options{JsonReading::lenient, false, false, on_key, &cancelled};
    auto result = actions::read_json(context.text, options);
    if (result.ok()) return std::nullopt;
    return actions::json_reading_failure("Invalid JSON: ", result.error());
}

// Used where the values themselves are needed. The options point at the caller's check, so even a
// temporary one lasts long enough for this call.
Result<JsonValue> read_strict(std::string_view text, const actions::CancelCheck& cancelled) {
    return actions::read_json(text, JsonReadOptions{JsonReading::strict, true, false, nullptr, &cancelled});
}

TransformOutcome too_large() { return TransformOutcome::failure(std::string(kOutputTooLargeMessage)); }

// Form feed is included although standard JSON allows only the other four as white space.
bool is_layout_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Works on the text rather than on parsed values, so numbers, escapes and comments keep their
// spelling: `{ "a b" : 1 }` becomes `{"a b":1}`. Reading the text first lets the scan below rely
// on its strings and comments being well formed.
TransformOutcome transform_json_minify(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    if (auto error = parse_json_input(context)) return TransformOutcome::failure(std::move(*error));
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    const std::size_t n = text.size();
    std::string out;
    out.reserve(n);
    // White space is dropped only in `code`; the other states copy every byte they meet.
    enum class State { code, string, escaped, line_comment, block_comment } state = State::code;
    std::size_t next_check = 0;
    for (std::size_t i = 0; i < n;) {
        if (i >= next_check) {  // a pair such as "//" may step over a multiple of 4,096
            if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
            report_progress(context, i, n);
            // Moves to the next multiple of 4,096 above `i`: from 4,097 it gives 8,192. It is
            // therefore always greater than `i` once this block has been passed.
            next_check = (i / 4096 + 1) * 4096;
        }
        const char c = text[i];
        switch (state) {
            case State::string: {
                // Copy the run up to the next quote or backslash at once.
                std::size_t end = i;
                // Stopping at `next_check` keeps a very long string from delaying cancellation.
                // The limit lies beyond `i`, so an empty run means that `c` is a quote or a
                // backslash.
                const std::size_t limit = std::min(n, next_check);
                while (end < limit && text[end] != '"' && text[end] != '\\') ++end;
                if (end > i) {
                    out.append(text.data() + i, end - i);
                    i = end;
                    continue;
                }
                out += c;
                if (c == '\\') state = State::escaped;
                else state = State::code;
                ++i;
                continue;
            }
            case State::escaped: out += c; state = State::string; ++i; continue;
            case State::line_comment:
                out += c;
                // The line break is kept, since without it the code that follows would become part
                // of the comment.
                if (c == '\n') state = State::code;
                ++i;
                continue;
            case State::block_comment:
                out += c;
                if (c == '*' && i + 1 < n && text[i + 1] == '/') {
                    out += '/';
                    state = State::code;
                    i += 2;
                    continue;
                }
                ++i;
                continue;
            case State::code:
                if (c == '/' && i + 1 < n && (text[i + 1] == '*' || text[i + 1] == '/')) {
                    out += c;
                    out += text[i + 1];
                    state = text[i + 1] == '*' ? State::block_comment : State::line_comment;
                    i += 2;
                    continue;
                }
                if (!is_layout_space(c)) out += c;
                if (c == '"') state = State::string;
                ++i;
                continue;
        }
    }
    return finish_text_transformation(context, std::move(out), "Minified JSON.", "JSON is already minified.");
}

// Text that is not JSON is a proper answer for this action, so it is reported as a message at
// error level rather than as a failed transformation.
TransformOutcome transform_json_validate(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    if (auto error = parse_json_input(context)) {
        // Cancellation arrives through the same error string as a syntax error, so it is told
        // apart by its text and stays a failure.
        if (*error == kCancelledMessage) return TransformOutcome::failure(std::move(*error));
        return message_outcome(context, std::move(*error), MessageLevel::error);
    }
    return message_outcome(context, "JSON is valid.", MessageLevel::success);
}

// Reads each line as a strict JSON value of its own and gathers the values in one array, which is
// written only after every line has been read. One bad line therefore fails the whole action. A
// text of blank lines gives an empty array.
TransformOutcome transform_json_lines_to_array(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    const actions::CancelCheck cancelled = cancel_check(context);
    JsonValue array;
    array.type = JsonValue::Type::array;
    std::size_t start = 0;
    std::size_t sum = 0;
    // The bound is `<=` so that an empty text, or the part after a final line break, still counts
    // as one empty line. After the last line `start` is size + 1, which ends the loop.
    for (std::size_t k = 0; start <= text.size(); ++k) {
        if (k % 512 == 0) {
            if (auto stop = check_cancelled(context)) return std::move(*stop);
        }
        // The last line has no "\n", so npos is cut down to the text size.
        const std::size_t lf = std::min(text.find('\n', start), text.size());
        const std::string_view piece = text.substr(start, lf - start);
        start = lf + 1;
        sum += piece.size();
        report_progress(context, sum, text.size());
        const std::string_view trimmed = text::trim_white_space(piece);
        if (trimmed.empty()) continue;
        auto value = read_strict(trimmed, cancelled);
        if (!value.ok()) return reading_failure("Invalid JSON on line " + std::to_string(k + 1) + ": ", value.error());
        array.items.push_back(std::move(value.value()));
    }
    std::string out;
    // The writer returns false when the output would grow too large, and the partial text in `out`
    // is then dropped.
    if (!actions::write_pretty_json(out, array, "  ")) return too_large();
    return finish_text_transformation(context, std::move(out), "Converted JSON Lines to an array.",
                                      "JSON Lines already match the formatted array output.");
}

// Writes each element of the top-level array compactly on its own line, the last one included:
// `[1,2]` becomes "1\n2\n", and an empty array becomes an empty text.
TransformOutcome transform_json_array_to_lines(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    auto value = read_strict(context.text, cancel_check(context));
    if (!value.ok()) return reading_failure("Invalid JSON: ", value.error());
    const JsonValue& array = value.value();
    // Any other value, even a valid one such as an object, is refused because it has no elements
    // to spread over lines.
    if (array.type != JsonValue::Type::array)
        return TransformOutcome::failure("JSON Array to JSON Lines requires a top-level array.");
    std::string out;
    out.reserve(context.text.size());
    for (std::size_t k = 0; k < array.items.size(); ++k) {
        if (k % 512 == 0) {
            if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        }
        if (k > 0) out += '\n';
        if (!actions::write_compact_json(out, array.items[k])) return too_large();
    }
    if (!array.items.empty()) out += '\n';
    return finish_text_transformation(context, std::move(out), "Converted JSON array to JSON Lines.",
                                      "JSON is already in JSON Lines form.");
}

// Reads the text into values, sorts those in place and writes the whole document anew, so the
// layout of the source is not kept. The indentation comes from the parameters and the text.
TransformOutcome transform_json_sort_keys(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const actions::CancelCheck cancelled = cancel_check(context);
    auto value = read_strict(context.text, cancelled);
    if (!value.ok()) return reading_failure("Invalid strict JSON: ", value.error());
    std::uint64_t visits = 0;
    // A false result means that the sort was cancelled partway, so the half-sorted value is not
    // written.
    if (!actions::sort_json_keys(value.value(), visits, cancelled))
        return TransformOutcome::failure(std::string(kCancelledMessage));
    const ResolvedIndent indent = resolve_indent_style(context.params, context.text);
    // At least one space is used, since a width of 0 would leave nested lines without any
    // indentation.
    const std::string unit = indent.use_tabs ? std::string("\t") : std::string(std::max<std::uint32_t>(indent.width, 1), ' ');
    std::string out;
    // Half as much again is only a first guess at the room that indentation needs; the string can
    // still grow.
    out.reserve(context.text.size() + context.text.size() / 2);
    if (!actions::write_pretty_json(out, value.value(), unit)) return too_large();
    return finish_text_transformation(context, std::move(out), "Sorted JSON keys.", "JSON keys are already sorted.");
}

// Key case: the keys are visited while the text is read, in document order, which is the order of
// their ranges, so the edits come out sorted and cannot overlap.
struct KeyEdit {
    // The complete replacement literal, quotes and escapes included, for the source bytes from
    // `begin` up to but not including `end`.
    std::string text;
    std::size_t begin;
    std::size_t end;
};

// Collects one edit for each key that `rule` changes, then copies the text with those ranges
// replaced. If the rule turns a_b into aB, `{"a_b":1}` has one edit over bytes 1 to 6: "{" is
// copied, the new literal is added, and the tail `:1}` follows, giving `{"aB":1}`.
template <class KeyRule>
TransformOutcome rewrite_json_keys(TransformContext& context, KeyRule rule, std::string_view success,
                                   std::string_view unchanged) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::vector<KeyEdit> edits;
    std::size_t added = 0;  // bytes the edits add, for the output cap
    const actions::JsonKeyVisitor visit = [&](const std::string& key, std::size_t begin, std::size_t end) {
        std::string converted = rule(key);
        // An unchanged key gets no edit, so its literal keeps the exact spelling it has in the
        // source, escapes included.
        if (converted == key) return;
        std::string literal;
        literal.reserve(converted.size() + 2);
        actions::append_json_string(literal, converted);
        // Counts whole new literals without taking off the bytes they replace, so text size plus
        // `added` is an upper bound. In the example above it gives 9 + 4 = 13 for an output of 8
        // bytes.
        added += literal.size();
        edits.push_back(KeyEdit{std::move(literal), begin, end});
    };
    // The edits are complete only after the entire text has been read, and a syntax error anywhere
    // discards them.
    if (auto error = parse_json_input(context, &visit)) return TransformOutcome::failure(std::move(*error));
    if (!output_within_cap(context.text.size() + added)) return too_large();
    std::string out;
    out.reserve(context.text.size() + added);
    std::size_t p = 0;
    for (std::size_t k = 0; k < edits.size(); ++k) {
        if (k % 512 == 0) {
            if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        }
        const KeyEdit& edit = edits[k];
        // Copies the untouched bytes between the previous edit and this one. `edit.begin - p`
        // cannot go below zero because the edits are in order and do not overlap.
        out.append(context.text.data() + p, edit.begin - p);
        out += edit.text;
        p = edit.end;
    }
    // With no edits `p` is still 0, so this copies the entire text and the result equals the
    // source.
    out.append(context.text.data() + p, context.text.size() - p);
    return finish_text_transformation(context, std::move(out), success, unchanged);
}

TransformOutcome transform_json_keys_camel_case(TransformContext& context) {
    return rewrite_json_keys(context, [](const std::string& key) { return actions::convert_case(key, actions::CaseStyle::camel); },
                             "Converted JSON keys to camelCase.", "JSON keys are already in camelCase.");
}

TransformOutcome transform_json_keys_snake_case(TransformContext& context) {
    return rewrite_json_keys(context, [](const std::string& key) { return actions::convert_case(key, actions::CaseStyle::snake); },
                             "Converted JSON keys to snake_case.", "JSON keys are already in snake_case.");
}

TransformOutcome transform_json_keys_kebab_case(TransformContext& context) {
    return rewrite_json_keys(context, [](const std::string& key) { return actions::convert_case(key, actions::CaseStyle::kebab); },
                             "Converted JSON keys to kebab-case.", "JSON keys are already in kebab-case.");
}

TransformOutcome transform_json_keys_title_case(TransformContext& context) {
    return rewrite_json_keys(context, [](const std::string& key) { return actions::convert_case(key, actions::CaseStyle::title); },
                             "Converted JSON keys to Title Case.", "JSON keys are already in Title Case.");
}

// Sponge case has a function of its own rather than a CaseStyle, but goes through the same key
// rewriting.
TransformOutcome transform_json_keys_sponge_case(TransformContext& context) {
    return rewrite_json_keys(context, [](const std::string& key) { return actions::sponge_case(key); },
                             "Applied sponge case to JSON keys.", "JSON keys are already in sponge case.");
}

}  // namespace

// The handlers are local to this source file, so an action can be reached only through its entry
// here.
void register_json_actions(ActionTable& table) {
    table.add(TransformAction::json_minify, &transform_json_minify);
    table.add(TransformAction::json_validate, &transform_json_validate);
    table.add(TransformAction::json_lines_to_array, &transform_json_lines_to_array);
    table.add(TransformAction::json_array_to_lines, &transform_json_array_to_lines);
    table.add(TransformAction::json_sort_keys, &transform_json_sort_keys);
    table.add(TransformAction::json_keys_camel_case, &transform_json_keys_camel_case);
    table.add(TransformAction::json_keys_snake_case, &transform_json_keys_snake_case);
    table.add(TransformAction::json_keys_kebab_case, &transform_json_keys_kebab_case);
    table.add(TransformAction::json_keys_title_case, &transform_json_keys_title_case);
    table.add(TransformAction::json_keys_sponge_case, &transform_json_keys_sponge_case);
}

}  // namespace vornalith::transform

/*
 * Ties each action to its identifier and its handler, and runs it. The enumerator's value is the
 * index into both the identifier array and the handler table, so enum and array must agree entry
 * for entry. The first lookup fills the table by calling the registration function of each family;
 * after that it is only read. A run finds the handler, calls it and then checks the size of a text
 * result.
 */
#include "transform/catalogue.h"

#include <stdexcept>
#include <string>

#include "transform/families.h"

namespace vornalith::transform {

// Position carries the meaning: "json.format" is entry 0 and "stats.count-words" entry 81.
// Swapping two entries still compiles but gives each action the other's identifier, both when
// naming and when parsing. A dropped entry compiles too and leaves an empty identifier at the end.
const std::array<std::string_view, kTransformActionCount> kTransformActionIds = {
    "json.format", "json.minify", "json.validate", "json.lines-to-array", "json.array-to-lines",
    "json.sort-keys", "json.to-typescript", "sql.format", "javascript.format", "typescript.format",
    "css.format", "html.format", "svelte.format", "yaml.format", "markdown.format", "toml.format",
    "xml.format", "xml.minify", "xml.validate", "json.keys-camel-case", "json.keys-snake-case",
    "json.keys-kebab-case", "json.keys-title-case", "json.keys-sponge-case",
    "text.trim-trailing-whitespace", "text.collapse-blank-lines", "csv.to-json", "json.to-csv",
    "json.to-yaml", "yaml.to-json", "text.trim", "text.uppercase", "text.lowercase",
    "text.reverse-lines", "text.reverse-string", "text.markdown-quote", "text.rot13",
    "text.add-slashes", "text.remove-slashes", "text.sort-lines", "text.remove-duplicate-lines",
    "text.collapse-lines", "text.camel-case", "text.snake-case", "text.kebab-case",
    "text.title-case", "text.sponge-case", "url.encode", "url.decode", "url.query-to-json",
    "url.json-to-query", "security.url-defang", "security.url-refang", "encoding.base64-encode",
    "encoding.base64-decode", "encoding.base64url-encode", "encoding.base64url-decode",
    "encoding.html-encode", "encoding.html-decode", "encoding.gzip-to-base64",
    "encoding.gzip-from-base64", "encoding.jwt-decode", "hash.sha-256", "hash.sha-512",
    "checksum.crc32", "hash.sha-1", "hash.md5", "time.unix-seconds-to-rfc3339",
    "time.unix-milliseconds-to-rfc3339", "time.rfc3339-to-unix-seconds",
    "time.rfc3339-to-unix-milliseconds", "generate.uuid-v4", "generate.uuid-v7",
    "convert.ascii-to-hex", "convert.hex-to-ascii", "convert.decimal-to-binary",
    "convert.binary-to-decimal", "convert.decimal-to-hex", "convert.hex-to-decimal",
    "stats.count-characters", "stats.count-lines", "stats.count-words",
};

// The last enumerator's value plus one must equal the count, 81 + 1 = 82. This checks the size of
// the enum, not that its order matches the array above.
static_assert(static_cast<std::size_t>(TransformAction::stats_count_words) + 1 ==
              kTransformActionCount);

namespace {

// The local static is initialised once even when several threads make the first call together, and
// is const afterwards, so lookups need no lock.
const ActionTable& action_table() {
    static const ActionTable table = [] {
        ActionTable t;
        // Adding overwrites the slot, so if two families registered the same action, the later
        // call in this list would win.
        register_formatting_actions(t);
        register_json_actions(t);
        register_xml_actions(t);
        register_data_format_actions(t);
        register_line_actions(t);
        register_case_actions(t);
        register_escaping_actions(t);
        register_encoding_actions(t);
        register_digest_actions(t);
        register_time_actions(t);
        register_generate_actions(t);
        register_number_actions(t);
        register_stats_actions(t);
        return t;
    }();
    return table;
}

}  // namespace

std::string_view action_identifier(TransformAction action) {
    // There is no range check: the value must be one of the enumerators.
    return kTransformActionIds[static_cast<std::size_t>(action)];
}

TransformAction parse_transform_action(std::string_view identifier) {
    for (std::size_t i = 0; i < kTransformActionIds.size(); ++i) {
        if (kTransformActionIds[i] == identifier) return static_cast<TransformAction>(i);
    }
    // Reached only when nothing matched, so a successful lookup builds no string.
    std::string message = "unknown variant `" + std::string(identifier) + "`, expected one of ";
    for (std::size_t i = 0; i < kTransformActionIds.size(); ++i) {
        if (i > 0) message += ", ";
        message += '`';
        message += kTransformActionIds[i];
        message += '`';
    }
    throw std::invalid_argument(message);
}

bool is_transform_action_available(TransformAction action) {
    return action_table().find(action) != nullptr;
}

TransformOutcome run_transformation(TransformAction action, TransformContext& context) {
    const TransformHandler handler = action_table().find(action);
    // Slots that no family filled hold null, so this test must come before the call.
    if (handler == nullptr) {
        return TransformOutcome::failure("Transformation " + std::string(action_identifier(action)) +
                                         " is not available yet.");
    }
    // Nothing is caught here: an exception thrown by a handler, such as a failed random source,
    // reaches the caller.
    TransformOutcome outcome = handler(context);
    // The backstop for handlers that build their whole output before they can measure it.
    if (outcome.kind == TransformOutcome::Kind::text && !output_within_cap(outcome.text.size())) {
        // The oversized text is dropped with its outcome. A text of exactly 209,715,200 bytes
        // still passes.
        return TransformOutcome::failure(std::string(kOutputTooLargeMessage));
    }
    return outcome;
}

}  // namespace vornalith::transform

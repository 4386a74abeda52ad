/*
 * Ties each action's enumerator to its text identifier and runs actions through one table of
 * handlers. parse_transform_action turns an identifier into an enumerator, and run_transformation
 * looks that up, calls the handler and checks the size of a text result before handing it back.
 * The table is filled by the family registration functions on first use and is only read
 * afterwards.
 */
#include "transform/catalogue.h"

#include <stdexcept>
#include <string>

#include "families.h"

namespace vornalith::transform {

// The enumerator's numeric value is the index into this array, so the order of the list must match
// the order of the enum.
const std::array<std::string_view, kTransformActionCount> kTransformActionIds = {
#define TRANSFORM_ACTION(enumerator, identifier) identifier,
#include "transform/action_ids.inc"
#undef TRANSFORM_ACTION
};

namespace {

const ActionTable& action_table() {
    // A function-local static is built once, on the first call; the language makes concurrent
    // first callers wait until it is complete.
    static const ActionTable table = [] {
        ActionTable t;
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
    return kTransformActionIds[static_cast<std::size_t>(action)];
}

TransformAction parse_transform_action(std::string_view identifier) {
    for (std::size_t i = 0; i < kTransformActionIds.size(); ++i) {
        // The position of the match is the enumerator's value, the reverse of action_identifier.
        if (kTransformActionIds[i] == identifier) return static_cast<TransformAction>(i);
    }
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
    // A null handler means that the identifier is known but no family registered it.
    const TransformHandler handler = action_table().find(action);
    if (handler == nullptr) {
        return TransformOutcome::failure("Transformation " + std::string(action_identifier(action)) +
                                         " is not available yet.");
    }
    TransformOutcome outcome = handler(context);
    // The backstop for handlers that build their whole output before they can measure it.
    if (outcome.kind == TransformOutcome::Kind::text && !output_within_cap(outcome.text.size())) {
        // The oversized text is dropped whole, never cut short; outcomes of another kind are not
        // measured.
        return TransformOutcome::failure(std::string(kOutputTooLargeMessage));
    }
    return outcome;
}

}  // namespace vornalith::transform

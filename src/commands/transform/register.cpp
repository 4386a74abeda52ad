// execute_transformation, cancel_transformation and editor_detect_indent: the request read from its
// JSON form, then the transform engine and the indentation detection do the work.
#include <limits>
#include <stdexcept>

#include "app/catalogue.h"
#include "commands/families.h"
#include "documents/registry/uuid7.h"
#include "transform/generators.h"
#include "transform/indent.h"
#include "transform/transform_registry.h"
#include "transform/transform_run.h"

namespace vornalith::commands {

namespace {

// Thrown by the readers below and caught in execute_transformation, which puts the message into
// the command's failure text. It does not derive from std::exception, so a handler for that type
// would miss it.
struct RequestError {
    std::string message;
};

// The reference points into `object` and lives no longer than it. A key that is present with a
// null value is returned, and the type check of the caller then refuses it.
Json& required_member(Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw RequestError{"missing field `" + std::string(key) + "`"};
    return *it;
}

// Absent and null both mean not given.
Json* optional_member(Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Returns a reference into `value` without copying, and also serves as a bare type check where the
// result is ignored.
const std::string& string_value(Json& value) {
    if (!value.is_string()) throw RequestError{type_mismatch(value, "a string")};
    return value.get_ref<const std::string&>();
}

// Accepts integers from 0 to `max`. The sign is tested before the conversion, since -1 would
// otherwise become 18446744073709551615. With the u32 maximum, -1 and 3.0 are type mismatches,
// while 4294967296 passes the type test and fails the range test.
std::uint64_t unsigned_value(const Json& value, std::uint64_t max, std::string_view expected) {
    if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)) {
        throw RequestError{type_mismatch(value, expected)};
    }
    const auto number = value.get<std::uint64_t>();
    if (number > max) throw RequestError{"invalid value: integer `" + value.dump() + "`, expected " + std::string(expected)};
    return number;
}

transform::IndentConfig read_indent_config(Json& config) {
    if (!config.is_object()) throw RequestError{type_mismatch(config, "struct IndentConfig")};
    transform::IndentConfig out;
    out.indent_mode = string_value(required_member(config, "indentMode"));
    if (Json* size = optional_member(config, "indentSize")) {
        // The range check against the u32 maximum makes the narrowing cast lossless. Without a
        // size, the default of IndentConfig stays.
        out.indent_size = static_cast<std::uint32_t>(unsigned_value(*size, std::numeric_limits<std::uint32_t>::max(), "u32"));
    }
    return out;
}

// {actionId, text, requestId, params?}; unknown keys are ignored. The text is moved out of `request`.
TransformRequest read_transform_request(Json& request) {
    if (!request.is_object()) throw RequestError{type_mismatch(request, "struct ExecuteTransformationRequest")};
    TransformRequest out;
    // Both keys are looked up before either type is checked, so {"actionId": 5} reports the
    // missing `text`, not the wrong type.
    Json& action = required_member(request, "actionId");
    Json& text = required_member(request, "text");
    // Only checks the type; the text itself is moved at the very end, once nothing else can refuse
    // the request.
    string_value(text);
    out.request_id = unsigned_value(required_member(request, "requestId"), std::numeric_limits<std::uint64_t>::max(), "u64");
    if (Json* params = optional_member(request, "params")) {
        if (!params->is_object()) throw RequestError{type_mismatch(*params, "struct TransformationParams")};
        if (Json* config = optional_member(*params, "indentConfig")) out.params.indent_config = read_indent_config(*config);
    }
    // An unknown action arrives as std::invalid_argument and is rewrapped, because the caller
    // catches only RequestError. A RequestError from string_value passes through this catch
    // unchanged.
    try {
        out.action = transform::parse_transform_action(string_value(action));
    } catch (const std::invalid_argument& error) {
        throw RequestError{error.what()};
    }
    // The mutable reference lets the text be moved instead of copied, and the earlier check
    // guarantees that it is a string. Afterwards `request` holds a moved-from text and must not be
    // read for it again.
    out.text = std::move(text.get_ref<std::string&>());
    return out;
}

Outcome execute_transformation(CommandCall& call) {
    auto registry = call.state<TransformRegistry>("registry");
    Json request_json = call.take<Json>("request");
    CommandChannel channel = call.channel();
    TransformRequest request;
    try {
        request = read_transform_request(request_json);
    } catch (const RequestError& error) {
        return Outcome::fail("invalid args `request` for command `execute_transformation`: " + error.message);
    }
    // The callback holds `channel` by reference, so it must not be kept or called after this
    // handler returns.
    auto answer = execute_transformation_request(*registry, call.window(), std::move(request),
                                                 [&channel](Json message) { channel.send(std::move(message)); });
    return answer ? Outcome::json(std::move(*answer)) : Outcome::fail(answer.error());
}

// The window and the request id together name the run to cancel. The command answers null without
// telling whether such a run existed.
Outcome cancel_transformation(CommandCall& call) {
    auto registry = call.state<TransformRegistry>("registry");
    registry->cancel(call.window(), call.arg<std::uint64_t>("requestId"));
    return Outcome::null();
}

// Works from the given content alone, with no registry, window or request id, so there is nothing
// to cancel.
Outcome editor_detect_indent(CommandCall& call) {
    const auto detected = transform::detect_indent(call.arg<std::string>("content"));
    Json answer;
    answer["useTabs"] = detected.use_tabs;
    answer["width"] = detected.width;
    return Outcome::json(std::move(answer));
}

}  // namespace

// The generators are set before the handlers enter the table, so a transformation started through
// it finds them in place.
void register_transform_commands(CommandTable& table) {
    // UUID v7 insertions come from the same process-wide sequence as the document identifiers.
    transform::set_uuid_generators({&new_uuid_v4, &new_uuid_v7});
    table.set(CommandId::execute_transformation, &execute_transformation);
    table.set(CommandId::cancel_transformation, &cancel_transformation);
    table.set(CommandId::editor_detect_indent, &editor_detect_indent);
}

}  // namespace vornalith::commands

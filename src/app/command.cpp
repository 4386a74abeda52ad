/*
 * Extracts the inputs of a command from its request and words the errors when they do not fit.
 * Typed reads go through member(), which finds the value in the JSON payload; failures leave by
 * throwing CommandError. channel() gives out senders that share one message counter with the call,
 * so that the answer can tell how many messages went before it.
 */
#include "app/command.h"

namespace vornalith {

void CommandChannel::send(Json message) {
    // The page reorders by sequence number and resolves the answer once it has them all.
    const std::uint64_t seq = sent_->fetch_add(1);
    app_->send_channel_message(window_, id_, seq, std::move(message));
}

std::string type_mismatch(const Json& value, std::string_view expected) {
    std::string found;
    switch (value.type()) {
        case Json::value_t::null: found = "null"; break;
        case Json::value_t::boolean: found = "boolean `" + value.dump() + "`"; break;
        // The replace handler keeps dump() from throwing on text that is not valid UTF-8, which
        // would hide the error being described.
        case Json::value_t::string: found = "string " + echoed_value(value.dump(-1, ' ', false, Json::error_handler_t::replace)); break;
        case Json::value_t::number_integer: found = "integer `" + value.dump() + "`"; break;
        case Json::value_t::number_unsigned: found = "integer `" + value.dump() + "`"; break;
        case Json::value_t::number_float: found = "floating point `" + value.dump() + "`"; break;
        case Json::value_t::array: found = "sequence"; break;
        case Json::value_t::object: found = "map"; break;
        default: found = "value"; break;
    }
    // A negative integer has the right type but not the right range: -3 gives "invalid value:
    // integer `-3`, expected u64", whereas a text gives "invalid type".
    const bool wrong_value = value.is_number_integer() && !value.is_number_unsigned() && expected == "u64";
    return std::string(wrong_value ? "invalid value: " : "invalid type: ") + found + ", expected " + std::string(expected);
}

std::string duplicate_key_error(std::string_view command, const DuplicateKey& duplicate) {
    // When no enclosing member is given, the repeated key itself is named as the argument.
    const std::string& argument = duplicate.member.empty() ? duplicate.key : duplicate.member;
    return "invalid args `" + echoed_value(argument) + "` for command `" + echoed_value(command) + "`: duplicate field `" +
           echoed_value(duplicate.key) + "`";
}

Json* CommandCall::member(std::string_view key, bool required) const {
    if (std::holds_alternative<RawRequest>(request_.payload)) {
        invalid(key, "command " + name() + " expected a value for key " + std::string(key) +
                         " but the IPC call used a bytes payload");
    }
    Json& payload = std::get<Json>(request_.payload);
    // A payload that is not an object counts as having no members, so optional keys are absent and
    // required ones fail below.
    if (payload.is_object()) {
        auto it = payload.find(key);
        // The pointer leads into the request itself, which is what lets take() move the value out.
        if (it != payload.end()) return &*it;
    }
    if (required) invalid(key, "command " + name() + " missing required key " + std::string(key));
    return nullptr;
}

void CommandCall::invalid(std::string_view key, const std::string& reason) const {
    throw CommandError{Json("invalid args `" + std::string(key) + "` for command `" + name() + "`: " + reason)};
}

std::string CommandCall::arg_one_of(std::string_view key, std::initializer_list<std::string_view> values) const {
    std::string value = arg<std::string>(key);
    for (std::string_view v : values) {
        if (v == value) return value;
    }
    std::string expected;
    for (std::string_view v : values) {
        if (!expected.empty()) expected += ", ";
        expected += "`" + std::string(v) + "`";
    }
    // invalid() always throws, so no return is needed after it.
    invalid(key, "unknown variant `" + echoed_value(value) + "`, expected one of " + expected);
}

CommandChannel CommandCall::channel() const {
    const std::string text = arg<std::string>("onEvent");
    std::uint64_t id = 0;
    // The strict comparison demands at least one character after the prefix.
    bool valid = text.size() > kChannelPrefix.size() && text.compare(0, kChannelPrefix.size(), kChannelPrefix) == 0;
    if (valid) {
        std::string_view digits = std::string_view(text).substr(kChannelPrefix.size());
        for (char c : digits) {
            // The limit is tested before multiplying: an id of at most (UINT64_MAX - 9) / 10 has
            // room for times ten plus any digit, so the number cannot wrap round to another
            // channel's.
            if (c < '0' || c > '9' || id > (UINT64_MAX - 9) / 10) { valid = false; break; }
            id = id * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    if (!valid) {
        throw CommandError{Json("invalid channel value `" + echoed_value(text) + "`, expected a string in the `" +
                                std::string(kChannelPrefix) + "ID` format")};
    }
    // The counter is made on the first request for a channel and reused by later ones, so they
    // continue one sequence. Shared ownership lets a channel outlive this call.
    if (!sent_) sent_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    return CommandChannel(request_.app, request_.window, id, sent_);
}

const RawRequest& CommandCall::raw() const {
    // Static, because the method returns a reference that must stay valid after it ends.
    static const RawRequest empty;
    if (auto* raw = std::get_if<RawRequest>(&request_.payload)) return *raw;
    return empty;
}

}  // namespace vornalith

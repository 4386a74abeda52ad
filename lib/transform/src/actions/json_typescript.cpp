/*
 * Turns JSON text into a compact TypeScript declaration by reading it into a tree of values and
 * walking that tree depth first. The entry function picks the interface or alias form from the
 * root's type, then hands the tree to a writer whose methods call each other for nested values and
 * append to the string they are given. False from the writer means cancellation and is passed
 * straight up, so partly written text is never returned.
 */
#include "actions/json_typescript.h"

#include <unordered_set>

#include "actions/json_model.h"

namespace vornalith::transform::actions {

namespace {

bool identifier_start(char c) {
    return c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class TypeWriter {
public:
    explicit TypeWriter(const CancelCheck& cancelled) : cancelled_(cancelled) {}

    // Appends the type of `value` to `out`; false once cancelled.
    bool write(const JsonValue& value, std::string& out) {
        // The count spans the whole recursion, so the flag is polled at every 512th value, however
        // deeply nested.
        if (++visits_ % 512 == 0 && cancelled_()) return false;
        switch (value.type) {
        case JsonValue::Type::null: out += "null"; return true;
        case JsonValue::Type::boolean: out += "boolean"; return true;
        case JsonValue::Type::string: out += "string"; return true;
        case JsonValue::Type::object: return write_members(value, out);
        case JsonValue::Type::array: return write_array(value, out);
        // Every remaining type is some form of number, and TypeScript has one name for them all.
        default: out += "number"; return true;
        }
    }

    bool write_members(const JsonValue& object, std::string& out) {
        out += '{';
        for (const JsonMember& member : object.members) {
            out += typescript_property_name(member.key);
            out += ": ";
            if (!write(member.value, out)) return false;
            out += ';';
        }
        out += '}';
        return true;
    }

private:
    // A set keeps the merge linear in the number of elements however many shapes differ.
    bool write_array(const JsonValue& array, std::string& out) {
        if (array.items.empty()) {
            out += "Array<unknown>";
            return true;
        }
        std::unordered_set<std::string> seen;
        out += "Array<";
        bool first = true;
        for (const JsonValue& element : array.items) {
            // The element's text serves as its identity, so it is written aside first: [1,"a",2]
            // gives Array<number | string>. Objects with the same members in another order produce
            // different text and stay separate.
            std::string type;
            if (!write(element, type)) return false;
            if (!seen.insert(type).second) continue;
            if (!first) out += " | ";
            out += type;
            first = false;
        }
        out += '>';
        return true;
    }

    const CancelCheck& cancelled_;
    std::uint64_t visits_ = 0;
};

}  // namespace

std::string typescript_property_name(std::string_view key) {
    bool identifier = !key.empty() && identifier_start(key[0]);
    // An empty key skips this loop and comes out as a quoted empty string.
    for (std::size_t i = 1; identifier && i < key.size(); ++i) {
        identifier = identifier_start(key[i]) || (key[i] >= '0' && key[i] <= '9');
    }
    if (identifier) return std::string(key);
    std::string quoted;
    append_json_string(quoted, key);
    return quoted;
}

Result<std::string> typescript_declaration(std::string_view json, const CancelCheck& cancelled) {
    JsonReadOptions options;
    options.cancelled = &cancelled;
    auto value = read_json(json, options);
    if (!value.ok()) {
        // The reader reports cancellation as an ordinary error, so only its text tells it from a
        // syntax error.
        if (value.error() == kCancelledMessage) return cancelled_failure();
        return Failure{"Invalid strict JSON: " + value.error()};
    }
    TypeWriter writer(cancelled);
    std::string out;
    if (value.value().type == JsonValue::Type::object) {
        out = "export interface Root ";
        if (!writer.write_members(value.value(), out)) return cancelled_failure();
    } else {
        out = "export type Root = ";
        if (!writer.write(value.value(), out)) return cancelled_failure();
        out += ';';
    }
    return out;
}

}  // namespace vornalith::transform::actions

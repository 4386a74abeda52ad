/*
 * Derives a TypeScript declaration from one JSON document. The text is parsed first, then a
 * recursive writer appends the type of each value to a string: a root object becomes an interface,
 * any other root a type alias. Cancellation comes back through the recursion as false, and the
 * entry point turns it into a failure, dropping the partial output.
 */
#include "transform/actions/json_typescript.h"

#include <unordered_set>

#include "transform/actions/json_document.h"

namespace vornalith::transform::actions {

namespace {

// Bytes outside ASCII fail this test, so a key with an accented letter is written as a quoted
// literal.
bool identifier_start(char c) {
    return c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Holds the caller's check by reference, so the check must outlive the writer. One instance serves
// a whole document because the visit counter runs across all nesting levels.
class TypeWriter {
public:
    explicit TypeWriter(const CancelCheck& cancelled) : cancelled_(cancelled) {}

    // Appends the type of `value` to `out`; false once cancelled.
    bool write(const nlohmann::ordered_json& value, std::string& out) {
        // Polls at the 512th visit, the 1,024th and so on; a document with fewer visits finishes
        // without polling.
        if (++visits_ % 512 == 0 && cancelled_()) return false;
        switch (value.type()) {
        case nlohmann::ordered_json::value_t::null: out += "null"; return true;
        case nlohmann::ordered_json::value_t::boolean: out += "boolean"; return true;
        case nlohmann::ordered_json::value_t::string: out += "string"; return true;
        case nlohmann::ordered_json::value_t::object: return write_members(value, out);
        case nlohmann::ordered_json::value_t::array: return write_array(value, out);
        // The integer, unsigned and floating-point kinds of the parser all end here.
        default: out += "number"; return true;
        }
    }

    // Also called directly for a root object, whose interface body has the same form as a nested
    // type: {"a":1,"b-c":null} gives {a: number;"b-c": null;}.
    bool write_members(const nlohmann::ordered_json& object, std::string& out) {
        out += '{';
        for (const auto& [key, member] : object.items()) {
            out += typescript_property_name(key);
            out += ": ";
            if (!write(member, out)) return false;
            out += ';';
        }
        out += '}';
        return true;
    }

private:
    // A set keeps the merge linear in the number of elements however many shapes differ.
    bool write_array(const nlohmann::ordered_json& array, std::string& out) {
        if (array.empty()) {
            out += "Array<unknown>";
            return true;
        }
        std::unordered_set<std::string> seen;
        out += "Array<";
        bool first = true;
        for (const auto& element : array) {
            std::string type;
            if (!write(element, type)) return false;
            // Types are compared as text, so [1,"a",2] gives Array<number | string>, in order of
            // first appearance. Objects with the same members in a different order count as
            // different types.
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

// A key such as a1 stays bare, while 1a, b-c and the empty key become JSON string literals.
std::string typescript_property_name(std::string_view key) {
    bool identifier = !key.empty() && identifier_start(key[0]);
    for (std::size_t i = 1; identifier && i < key.size(); ++i) {
        identifier = identifier_start(key[i]) || (key[i] >= '0' && key[i] <= '9');
    }
    return identifier ? std::string(key) : json_string_literal(key);
}

Result<std::string> typescript_declaration(std::string_view json, const CancelCheck& cancelled) {
    auto value = read_json_document(json);
    if (!value.ok()) return Failure{"Invalid strict JSON: " + value.error()};
    TypeWriter writer(cancelled);
    std::string out;
    if (value.value().is_object()) {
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

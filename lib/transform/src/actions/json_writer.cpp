// The compact and pretty JSON writers and the key sort of the JSON family.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "actions/json_model.h"

namespace vornalith::transform::actions {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Shortest text that reads back as `d`: fixed notation from 1e-5 up to 1e16, an integral value
// keeping ".0", exponent notation without "+" outside that range.
void append_double(std::string& out, double d) {
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // the conversion cannot run out of room.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific).ptr;
    std::string_view text(buffer, end - buffer);
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    // Splits the number into bare digits and a power of ten, from which both notations below are
    // built: 1234.5 arrives as 1.2345e+03 and becomes digits 12345 with exponent 3.
    const auto e = text.find('e');
    std::string digits(text.substr(0, e));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    int exponent = 0;
    std::string_view exponent_text = text.substr(e + 1);
    // from_chars rejects a leading plus sign and would leave the exponent at 0.
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    const double magnitude = std::fabs(d);
    // Zero is below 1e-5 too, so it is excluded by name and ends up as 0.0, or -0.0 with its sign
    // kept.
    if (magnitude != 0 && (magnitude >= 1e16 || magnitude < 1e-5)) {
        out += digits[0];
        // A single digit gets no point: 1e16 stays 1e16, while 0.00000015 becomes 1.5e-7.
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(exponent);
        return;
    }
    // The first digit sits -exponent places after the point, so 0.00123, with digits 123 and
    // exponent -3, needs two zeros in between.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    // Count of digits before the point. For 1200 the digits are 12 and this is 4, so two zeros and
    // .0 follow; for 12.5 the digits are 125 and this is 2, so the point falls inside them.
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
    }
}

// Writes one value and recurses into its children. An empty `unit` selects compact output; `depth`
// is the level of the line holding this value's closing bracket, its children going one deeper.
// False means the size cap was passed, and `out` then holds a partial document.
bool write_value(std::string& out, const JsonValue& value, std::string_view unit, std::size_t depth) {
    using Type = JsonValue::Type;
    if (!output_within_cap(out.size())) return false;
    const bool pretty = !unit.empty();
    auto line = [&](std::size_t level) {
        out += '\n';
        for (std::size_t i = 0; i < level; ++i) out += unit;
    };
    switch (value.type) {
        case Type::array: {
            // Handled apart so that pretty output keeps an empty container on one line instead of
            // breaking between its brackets.
            if (value.items.empty()) {
                out += "[]";
                return true;
            }
            out += '[';
            bool first = true;
            for (const auto& item : value.items) {
                if (!first) out += ',';
                first = false;
                if (pretty) line(depth + 1);
                if (!write_value(out, item, unit, depth + 1)) return false;
            }
            if (pretty) line(depth);
            out += ']';
            return true;
        }
        case Type::object: {
            if (value.members.empty()) {
                out += "{}";
                return true;
            }
            out += '{';
            bool first = true;
            for (const auto& member : value.members) {
                if (!first) out += ',';
                first = false;
                if (pretty) line(depth + 1);
                append_json_string(out, member.key);
                out += pretty ? ": " : ":";
                if (!write_value(out, member.value, unit, depth + 1)) return false;
            }
            if (pretty) line(depth);
            out += '}';
            return true;
        }
        case Type::string: append_json_string(out, value.text); return true;
        case Type::null: out += "null"; return true;
        case Type::boolean: out += value.boolean ? "true" : "false"; return true;
        default: append_json_number(out, value); return true;
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    // Start of the pending bytes that need no escape; they are copied in one append when an escape
    // or the end is reached.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for
        // control characters; unsigned, they pass through unchanged.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void append_json_number(std::string& out, const JsonValue& number) {
    char buffer[24];
    switch (number.type) {
        case JsonValue::Type::integer:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number.integer).ptr);
            break;
        case JsonValue::Type::unsigned_integer:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number.unsigned_integer).ptr);
            break;
        case JsonValue::Type::floating: append_double(out, number.floating); break;
        // The stored text is copied as it stands, so no digits are lost to a conversion.
        case JsonValue::Type::number_text: out += number.text; break;
        default: break;
    }
}

bool write_compact_json(std::string& out, const JsonValue& value) {
    // The cap is tested only on entry to each value, so the size is tested once more for what the
    // last value and the closing brackets added.
    return write_value(out, value, {}, 0) && output_within_cap(out.size());
}

bool write_pretty_json(std::string& out, const JsonValue& value, std::string_view indent_unit) {
    return write_value(out, value, indent_unit, 0) && output_within_cap(out.size());
}

// Sorts the members of every object in place, a parent before its children; arrays keep their
// order but are searched for objects. `visits` is shared by the whole recursion to space out the
// polls. After false the tree is left partly sorted.
bool sort_json_keys(JsonValue& value, std::uint64_t& visits, const CancelCheck& cancelled) {
    if (++visits % 512 == 0 && cancelled()) return false;
    if (value.type == JsonValue::Type::array) {
        for (auto& item : value.items)
            if (!sort_json_keys(item, visits, cancelled)) return false;
    } else if (value.type == JsonValue::Type::object) {
        // Stability keeps members with equal keys in their original order, so the result stays
        // predictable when a key is repeated.
        std::stable_sort(value.members.begin(), value.members.end(),
                         [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
        for (auto& member : value.members)
            if (!sort_json_keys(member.value, visits, cancelled)) return false;
    }
    return true;
}

}  // namespace vornalith::transform::actions

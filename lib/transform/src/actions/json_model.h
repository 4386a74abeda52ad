// The JSON family's value model, its two readings and its two writers.
//
// Lenient reading: comments and trailing commas allowed, errors "<description> on line L column C"
// at the offending token (column in characters). Strict reading: plain JSON, errors
// "<description> at line L column C" (column in bytes). Both refuse nesting deeper than 128 levels
// with one sentence, and neither recurses per level, so hostile depth cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

inline constexpr std::size_t kMaxJsonNesting = 128;

struct JsonMember;

struct JsonValue {
    enum class Type : std::uint8_t { null, boolean, integer, unsigned_integer, floating, number_text, string, array, object };

    Type type = Type::null;
    union {
        bool boolean;
        std::int64_t integer;
        std::uint64_t unsigned_integer;
        double floating;
    };
    std::string text;               // a string's content, or the literal of a number_text
    std::vector<JsonValue> items;   // array elements
    std::vector<JsonMember> members;  // object members in document order, keys unique

    JsonValue();
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Defined once JsonMember is complete, which the members' vector needs.
inline JsonValue::JsonValue() : integer(0) {}

enum class JsonReading { lenient, strict };

// Called for every object key with its decoded text and the byte range of its literal, quotes
// included, in document order.
using JsonKeyVisitor = std::function<void(const std::string& key, std::size_t begin, std::size_t end)>;

struct JsonReadOptions {
    JsonReading reading = JsonReading::strict;
    bool build = true;                   // false: only check the text (and visit keys)
    bool huge_numbers_as_text = false;   // a number beyond the double range stays its literal
    const JsonKeyVisitor* on_key = nullptr;
    const CancelCheck* cancelled = nullptr;  // polled every 4,096 values
};

// The one value of `text`. Failures carry the reading's error text; a lenient reading of a text
// without a value fails with kJsonEmptyDocument; a cancelled one with kCancelledMessage.
inline constexpr std::string_view kJsonEmptyDocument = "document is empty.";
Result<JsonValue> read_json(std::string_view text, const JsonReadOptions& options);

// The sentence an action fails with after a failed reading: `prefix` and the reading's error, or the
// cancellation sentence as it stands.
inline std::string json_reading_failure(std::string_view prefix, const std::string& error) {
    return error == kCancelledMessage ? error : std::string(prefix) + error;
}

// The writers give false when the output would pass the transformation output cap.
void append_json_string(std::string& out, std::string_view text);
void append_json_number(std::string& out, const JsonValue& number);
bool write_compact_json(std::string& out, const JsonValue& value);
bool write_pretty_json(std::string& out, const JsonValue& value, std::string_view indent_unit);

// The members of every object at every depth in byte order of their keys (stable).
bool sort_json_keys(JsonValue& value, std::uint64_t& visits, const CancelCheck& cancelled);

}  // namespace vornalith::transform::actions

// Conversions between CSV, JSON and YAML. CSV is read by the table view's reader, YAML read and
// written by libyaml; aliases are expanded with a cap, so a "billion laughs" document fails at once.
#include <yaml.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <unordered_map>

#include "actions/json_model.h"
#include "csv/parser.h"
#include "families.h"
#include "text/unicode.h"

namespace vornalith::transform {

namespace {

using actions::JsonValue;

TransformOutcome too_large() { return TransformOutcome::failure(std::string(kOutputTooLargeMessage)); }

// ---- CSV to JSON ----

TransformOutcome transform_csv_to_json(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view trimmed = csv::trim_csv_text(context.text);
    // An empty text has no header and therefore no records, so the answer is an empty array.
    if (trimmed.empty()) return finish_text_transformation(context, "[]", "Converted CSV to JSON.", "CSV is already valid JSON.");
    csv::ParsedCsv parsed;
    const csv::CsvParseControl control{.cancel = &context.cancelled, .on_progress = {}, .keep_blank_records = true};
    try {
        parsed = csv::parse_csv(std::string(trimmed), control);
    } catch (const csv::CsvError& error) {
        // The parser was given the same cancel flag, so an error may only mean that it was
        // stopped; asking first keeps a cancel from being shown as a parse error.
        if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        return TransformOutcome::failure(std::string("CSV parse error: ") + error.what());
    }
    const csv::CsvTable& table = parsed.table;
    // Header names are escaped once here and reused for all rows. A real literal has at least its
    // two quotes, so the empty string is free to mark a skipped column.
    std::vector<std::string> names;  // JSON literals of the header, "" for a column left out
    for (std::size_t c = 0; c < table.header_count(); ++c) {
        std::string name;
        if (!table.header(c).empty()) actions::append_json_string(name, table.header(c));
        names.push_back(std::move(name));
    }
    std::string out;
    if (names.empty()) return finish_text_transformation(context, "[]", "Converted CSV to JSON.", "CSV is already valid JSON.");
    // Only a first guess of three times the input, held at the output cap so that a big input does
    // not reserve more than could be returned.
    out.reserve(std::min(trimmed.size() * 3, kMaxTransformOutputBytes));
    out += '[';
    const std::size_t rows = table.row_count();
    for (std::size_t k = 0; k < rows; ++k) {
        if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        if (k % 500 == 0) report_progress(context, k, rows);
        if (k > 0) out += ',';
        out += "\n  {";
        bool any = false;
        // A short row simply lacks its last keys, and cells beyond the header are dropped. Under
        // the header a,b,c the row 1,2 gives an object with only "a" and "b".
        const std::size_t width = std::min(table.row_length(k), names.size());
        for (std::size_t c = 0; c < width; ++c) {
            if (names[c].empty()) continue;
            out += any ? ",\n    " : "\n    ";
            any = true;
            out += names[c];
            out += ": ";
            // Cells always become JSON strings, so "007" keeps its zeros and nothing is guessed to
            // be a number.
            actions::append_json_string(out, text::trim_white_space(table.cell(k, c)));
        }
        // A row from which no column was written closes directly as "{}".
        out += any ? "\n  }" : "}";
        // Tested after each row, so the output passes the cap by one row at most before the action
        // gives up.
        if (!output_within_cap(out.size())) return too_large();
    }
    if (rows > 0) out += '\n';
    out += ']';
    return finish_text_transformation(context, std::move(out), "Converted CSV to JSON.", "CSV is already valid JSON.");
}

// ---- JSON to CSV ----

void append_csv_field(std::string& out, std::string_view field) {
    // Only a comma, a quote or a line break calls for quoting. Inside, quotes are doubled: say
    // "hi" is written as "say ""hi""".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_csv_cell(std::string& out, const JsonValue* value) {
    // A null pointer means that the record lacks this column. The cell stays empty, just as for a
    // JSON null, so the two look alike in the CSV.
    if (!value) return;
    switch (value->type) {
        case JsonValue::Type::null: return;
        case JsonValue::Type::boolean: out += value->boolean ? "true" : "false"; return;
        case JsonValue::Type::string: append_csv_field(out, value->text); return;
        case JsonValue::Type::array:
        case JsonValue::Type::object: {
            // Nested values have no CSV form and go in as compact JSON text: [1,2] needs quotes
            // for its comma, while [1] goes in bare.
            std::string compact;
            actions::write_compact_json(compact, *value);
            append_csv_field(out, compact);
            return;
        }
        default: actions::append_json_number(out, *value); return;
    }
}

// Appends one record; a record of one empty field is written as "" so that it is not a blank line.
template <class Cell>
void append_csv_record(std::string& out, std::size_t fields, Cell cell) {
    // `cell` appends to this same `out`, so an unchanged length after the loop shows that neither
    // text nor a comma was written.
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < fields; ++i) {
        if (i > 0) out += ',';
        cell(i);
    }
    if (out.size() == start) out += "\"\"";
    out += '\n';
}

TransformOutcome transform_json_to_csv(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // The reader gets the address of this object, so it has to stay alive during the call.
    const actions::CancelCheck cancelled = [&context] { return context.is_cancelled(); };
    auto read = actions::read_json(text::trim_white_space(context.text),
                                   actions::JsonReadOptions{actions::JsonReading::strict, true, false, nullptr, &cancelled});
    if (!read.ok()) return TransformOutcome::failure(actions::json_reading_failure("Invalid JSON: ", read.error()));
    const JsonValue& array = read.value();
    if (array.type != JsonValue::Type::array)
        return TransformOutcome::failure("JSON to CSV requires a top-level JSON array (e.g. [{...}, {...}]).");
    // First pass: columns in order of first appearance over all objects, so
    // [{"a":1},{"b":2,"a":3}] gives a,b and the rows "1," and "3,2". The views point at keys
    // inside `read`, which must stay in place until the output is done.
    std::vector<std::string_view> columns;
    std::unordered_map<std::string_view, std::size_t> column_of;
    for (const auto& object : array.items) {
        if (auto stop = check_cancelled(context)) return std::move(*stop);
        if (object.type != JsonValue::Type::object)
            return TransformOutcome::failure("JSON to CSV requires an array of objects (e.g. [{...}, {...}]).");
        for (const auto& member : object.members) {
            // The size is taken before the push, so the stored number is the new column's
            // position. A key already known changes nothing.
            if (column_of.emplace(member.key, columns.size()).second) columns.push_back(member.key);
        }
    }
    std::string out;
    if (array.items.empty()) return finish_text_transformation(context, std::move(out), "Converted JSON to CSV.", "JSON is already valid CSV.");
    // Sized from the input, never from the column count: many distinct keys must not ask for gigabytes.
    out.reserve(std::min(context.text.size(), kMaxTransformOutputBytes));
    append_csv_record(out, columns.size(), [&](std::size_t i) { append_csv_field(out, columns[i]); });
    // One row of pointers serves all records; the values themselves are not copied.
    std::vector<const JsonValue*> row(columns.size());
    const std::size_t count = array.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto stop = check_cancelled(context)) return std::move(*stop);
        if (i % 500 == 0) report_progress(context, i, count);
        // Without this reset a record lacking a key would show the value of an earlier record.
        std::fill(row.begin(), row.end(), nullptr);
        // The look-up cannot fail, since the first pass entered the keys of all objects.
        for (const auto& member : array.items[i].members) row[column_of.find(member.key)->second] = &member.value;
        append_csv_record(out, columns.size(), [&](std::size_t c) { append_csv_cell(out, row[c]); });
        if (!output_within_cap(out.size())) return too_large();
    }
    return finish_text_transformation(context, std::move(out), "Converted JSON to CSV.", "JSON is already valid CSV.");
}

// ---- YAML ----

// Whether a plain scalar of this text reads back as null, a boolean or a number (YAML 1.2 core
// schema, plus the 1.1 booleans older readers still take).
enum class PlainKind { string, null, boolean_true, boolean_false, integer, floating };

// Unlike std::all_of, an empty text answers false. A lone "-" has nothing left after its sign and
// must not pass for an integer.
bool all_of(std::string_view s, bool (*pred)(char)) { return !s.empty() && std::all_of(s.begin(), s.end(), pred); }

// Decides the type of plain scalars for the reader and the need for quotes in the writer. Both
// sides must agree, or a string written by one would come back from the other as a number or null.
PlainKind plain_kind(std::string_view s) {
    if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return PlainKind::null;
    if (s == "true" || s == "True" || s == "TRUE") return PlainKind::boolean_true;
    if (s == "false" || s == "False" || s == "FALSE") return PlainKind::boolean_false;
    std::string_view body = s;
    if (body.front() == '-' || body.front() == '+') body.remove_prefix(1);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Leading zeros are allowed and mean nothing: "007" is the decimal integer 7.
    if (all_of(body, digit)) return PlainKind::integer;
    // Looks at `s` and not `body`, so a sign is not accepted before a prefix: "0x1F" is an
    // integer, "-0x1F" a string.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o')) {
        const std::string_view rest = s.substr(2);
        const bool hex = s[1] == 'x';
        if (all_of(rest, hex ? +[](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
                             : +[](char c) { return c >= '0' && c <= '7'; }))
            return PlainKind::integer;
    }
    // Infinity may carry a sign, as it is compared without one; the not-a-number words are
    // compared whole, so "-.nan" stays a string.
    if (body == ".inf" || body == ".Inf" || body == ".INF" || s == ".nan" || s == ".NaN" || s == ".NAN") return PlainKind::floating;
    // [0-9]*(\.[0-9]*)?([eE][-+]?[0-9]+)? with at least one digit before the exponent
    std::size_t i = 0, digits = 0;
    while (i < body.size() && digit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && digit(body[i])) ++i, ++digits;
    }
    // Catches ".", "-" and words, none of which has a digit where a number would need one.
    if (digits == 0) return PlainKind::string;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const std::size_t exponent = i;
        while (i < body.size() && digit(body[i])) ++i;
        if (i == exponent) return PlainKind::string;
    }
    // Anything left over makes it a string: "1.5e3" is used up, whereas "1.2.3" stops at its
    // second dot.
    return i == body.size() ? PlainKind::floating : PlainKind::string;
}

// Asked only by the writer. The reader here takes an unquoted no as a string, but YAML 1.1 readers
// take it as false, so the writer puts such words in quotes.
bool is_yaml11_boolean(std::string_view s) {
    static constexpr std::string_view words[] = {"y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO",
                                                 "on", "On", "ON", "off", "Off", "OFF"};
    return std::find(std::begin(words), std::end(words), s) != std::end(words);
}

// `s` must have the form that plain_kind accepted for `kind`: the numeric cases read the first
// character untested. Only for null and string may the text be anything.
JsonValue scalar_value(std::string_view s, PlainKind kind) {
    JsonValue value;
    switch (kind) {
        case PlainKind::null: return value;
        case PlainKind::boolean_true:
        case PlainKind::boolean_false:
            value.type = JsonValue::Type::boolean;
            value.boolean = kind == PlainKind::boolean_true;
            return value;
        case PlainKind::integer: {
            const bool negative = s.front() == '-';
            std::string_view digits = s;
            if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
            int base = 10;
            if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'o')) {
                base = digits[1] == 'x' ? 16 : 8;
                digits.remove_prefix(2);
            }
            // The digits are read as an unsigned magnitude and the sign is applied later, so the
            // lowest signed value can be read as well.
            std::uint64_t magnitude = 0;
            if (std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base).ec == std::errc()) {
                // Values from 9223372036854775808 to 18446744073709551615 fit only the unsigned
                // type and are kept exact there.
                if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
                    value.type = JsonValue::Type::unsigned_integer;
                    value.unsigned_integer = magnitude;
                    return value;
                }
                // A negative number may reach one further than a positive one. Subtracting the
                // magnitude from zero in unsigned arithmetic avoids the signed overflow that
                // negating the lowest value would cause.
                if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0)) {
                    value.type = JsonValue::Type::integer;
                    value.integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
                    return value;
                }
            }
            // A decimal integer too large for 64 bits, such as 18446744073709551616, continues as
            // a floating number and may lose its last digits.
            [[fallthrough]];
        }
        case PlainKind::floating: {
            value.type = JsonValue::Type::floating;
            std::string_view body = s;
            const bool negative = body.front() == '-';
            if (body.front() == '-' || body.front() == '+') body.remove_prefix(1);
            if (body.size() == 4 && body[0] == '.') {
                value.floating = (body[1] == 'n' || body[1] == 'N') ? NAN : (negative ? -INFINITY : INFINITY);
                return value;
            }
            double d = 0;
            const auto r = std::from_chars(body.data(), body.data() + body.size(), d);
            // from_chars leaves `d` unchanged when the number is out of range and does not tell in
            // which direction. The text decides: "1e-999" becomes zero and "1e999" infinity.
            if (r.ec == std::errc::result_out_of_range) d = body.find_first_of("123456789") == std::string_view::npos || body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos ? 0.0 : INFINITY;
            // The sign was taken off before parsing, so it is put back here.
            value.floating = negative ? -d : d;
            return value;
        }
        case PlainKind::string: break;
    }
    value.type = JsonValue::Type::string;
    value.text = s;
    return value;
}

// Counts open sequences and mappings. The error message in YamlReader::read spells the number out
// and has to change with it.
inline constexpr std::size_t kMaxYamlNesting = 128;
// Nodes that aliases may add beyond those written out, so that a small document cannot expand into
// an exponential one.
inline constexpr std::uint64_t kMaxYamlAliasNodes = 1'000'000;

std::string yaml_problem(const yaml_parser_t& parser) {
    std::string message = parser.problem ? parser.problem : "unknown error";
    if (parser.context) message = std::string(parser.context) + ", " + message;
    // libyaml counts lines and columns from zero, people from one.
    return message + " at line " + std::to_string(parser.problem_mark.line + 1) + " column " +
           std::to_string(parser.problem_mark.column + 1);
}

// What an anchor stands for: a full copy of the value and the price of copying it once more. Both
// counts include what aliases inside it had already expanded to.
struct Anchored {
    JsonValue value;
    std::uint64_t nodes;
    std::uint64_t bytes;  // of its scalars and keys
};

// Builds one JsonValue from libyaml's event stream without recursion. Open containers wait on
// stack_, and a finished node goes through place() into the topmost one, or becomes the root when
// none is open. The parser reads straight from the caller's text, which must outlive the reader,
// and owns memory that the destructor frees, hence no copies. read() moves the root out, so it is
// meant to be called once.
class YamlReader {
public:
    YamlReader(std::string_view text, const TransformContext& context) : context_(context) {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~YamlReader() { yaml_parser_delete(&parser_); }
    YamlReader(const YamlReader&) = delete;
    YamlReader& operator=(const YamlReader&) = delete;

    Result<JsonValue> read();

private:
    // A container still being filled. For a mapping, `key` waits here between the key's event and
    // the value's. The two first_ fields note the running counters at its start, so that its size
    // can be told when it closes.
    struct Frame {
        JsonValue container;
        std::string key;
        bool have_key = false;
        std::string anchor;
        std::uint64_t first_node = 0;
        std::uint64_t first_byte = 0;
        std::unordered_map<std::string, std::size_t> index;  // key to member, once there are many
    };
    // After true the caller owns the event and must delete it; after false error_ holds the
    // message.
    bool next(yaml_event_t& event) {
        if (!yaml_parser_parse(&parser_, &event)) {
            error_ = "Invalid YAML: " + yaml_problem(parser_);
            return false;
        }
        return true;
    }
    // Places a finished node into the open container, or makes it the document's value.
    bool place(JsonValue value, std::string_view key_text, bool is_scalar);

    yaml_parser_t parser_;
    const TransformContext& context_;
    std::string error_;
    std::vector<Frame> stack_;
    std::unordered_map<std::string, Anchored> anchors_;
    std::uint64_t nodes_ = 0;
    std::uint64_t alias_nodes_ = 0;
    std::uint64_t bytes_ = 0;  // of every scalar and key so far, alias copies included
    JsonValue root_;
    bool have_root_ = false;
};

bool YamlReader::place(JsonValue value, std::string_view key_text, bool is_scalar) {
    if (stack_.empty()) {
        root_ = std::move(value);
        have_root_ = true;
        return true;
    }
    Frame& frame = stack_.back();
    if (frame.container.type == JsonValue::Type::array) {
        frame.container.items.push_back(std::move(value));
        return true;
    }
    // In a mapping nodes come in turns, key then value. The key is taken from the text and not
    // from the converted value, so the key 0x1F stays "0x1F".
    if (!frame.have_key) {
        if (!is_scalar) {
            error_ = "Invalid YAML: mapping keys must be scalars.";
            return false;
        }
        frame.key = key_text;
        frame.have_key = true;
        return true;
    }
    // Cleared before the value is stored, so the next node counts as a key again whichever branch
    // is taken below.
    frame.have_key = false;
    auto& members = frame.container.members;
    // A repeated key keeps its first place and takes the later value, as in the JSON readings.
    constexpr std::size_t kLinearKeys = 16;
    // Short mappings are searched directly. On reaching 16 members the index is filled from those
    // present, and from then on it must learn of each new key.
    if (members.size() == kLinearKeys && frame.index.empty()) {
        for (std::size_t i = 0; i < members.size(); ++i) frame.index.emplace(members[i].key, i);
    }
    if (members.size() >= kLinearKeys) {
        // The number entered must be the position that the push_back below will give the member.
        // The index takes its own copy of the key, because the original is moved away there.
        const auto [it, inserted] = frame.index.emplace(frame.key, members.size());
        if (!inserted) {
            members[it->second].value = std::move(value);
            return true;
        }
    } else {
        for (auto& member : members) {
            if (member.key == frame.key) {
                member.value = std::move(value);
                return true;
            }
        }
    }
    members.push_back(actions::JsonMember{std::move(frame.key), std::move(value)});
    return true;
}

Result<JsonValue> YamlReader::read() {
    int documents = 0;
    std::uint64_t events = 0;
    while (true) {
        yaml_event_t event;
        if (!next(event)) return Failure{error_};
        // Declared only after an event was received, this frees it at the end of the round on all
        // paths, including the early returns. Views into the event are therefore good for one
        // round only.
        struct Release {
            yaml_event_t* e;
            ~Release() { yaml_event_delete(e); }
        } release{&event};
        // Polls the cancel flag once in 512 events.
        if ((++events & 511) == 0 && context_.is_cancelled()) return actions::cancelled_failure();
        switch (event.type) {
            case YAML_STREAM_END_EVENT:
                // A stream of nothing but comments ends without any node.
                if (!have_root_) return Failure{"Invalid YAML: document is empty."};
                return std::move(root_);
            case YAML_DOCUMENT_START_EVENT:
                // A second document is refused as soon as it starts, so the first one is not
                // returned as if it were everything.
                if (++documents > 1)
                    return Failure{"Invalid YAML: deserializing from YAML containing more than one document is not supported"};
                break;
            case YAML_SCALAR_EVENT: {
                ++nodes_;
                const auto& s = event.data.scalar;
                const std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
                const std::string_view tag = s.tag ? reinterpret_cast<const char*>(s.tag) : "";
                // Only a plain scalar without a tag is typed by its looks; a quoted "12" stays a
                // string. The bool, int and float tags also go by the looks, so !!int abc is still
                // a string, while !!null gives null whatever the text. Scalars with other tags
                // stay strings.
                PlainKind kind = PlainKind::string;
                if (tag == "tag:yaml.org,2002:null") kind = PlainKind::null;
                else if (tag == "tag:yaml.org,2002:bool") kind = plain_kind(text);
                else if (tag == "tag:yaml.org,2002:int" || tag == "tag:yaml.org,2002:float") kind = plain_kind(text);
                else if (tag.empty() && s.style == YAML_PLAIN_SCALAR_STYLE) kind = plain_kind(text);
                JsonValue value = scalar_value(text, kind);
                bytes_ += text.size();
                // Stored before the value is moved into its container. An anchor name used again
                // replaces the earlier one for the aliases that follow.
                if (s.anchor) anchors_[reinterpret_cast<const char*>(s.anchor)] = Anchored{value, 1, text.size()};
                if (!place(std::move(value), text, true)) return Failure{error_};
                break;
            }
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT: {
                ++nodes_;
                if (stack_.size() >= kMaxYamlNesting) return Failure{"Invalid YAML: nesting is deeper than 128 levels."};
                // Turns away a container in key position before its contents are read. place() has
                // the same test for an alias that leads to a container.
                if (!stack_.empty() && stack_.back().container.type == JsonValue::Type::object && !stack_.back().have_key)
                    return Failure{"Invalid YAML: mapping keys must be scalars."};
                Frame frame;
                const bool sequence = event.type == YAML_SEQUENCE_START_EVENT;
                frame.container.type = sequence ? JsonValue::Type::array : JsonValue::Type::object;
                const yaml_char_t* anchor = sequence ? event.data.sequence_start.anchor : event.data.mapping_start.anchor;
                if (anchor) frame.anchor = reinterpret_cast<const char*>(anchor);
                // nodes_ already counts this container, hence the + 1 at its end. For [1, 2] as
                // the first node the counter goes from 1 to 3, and 3 - 1 + 1 gives three nodes.
                frame.first_node = nodes_ + alias_nodes_;
                frame.first_byte = bytes_;
                stack_.push_back(std::move(frame));
                break;
            }
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: {
                // Taken off the stack first, so that place() sees the parent as the open
                // container.
                Frame frame = std::move(stack_.back());
                stack_.pop_back();
                // The anchor becomes known only when its container is complete. An alias inside
                // the container to its own anchor thus finds nothing, or an earlier anchor of that
                // name, and no value can contain itself.
                if (!frame.anchor.empty())
                    anchors_[frame.anchor] =
                        Anchored{frame.container, nodes_ + alias_nodes_ - frame.first_node + 1, bytes_ - frame.first_byte};
                if (!place(std::move(frame.container), {}, false)) return Failure{error_};
                break;
            }
            case YAML_ALIAS_EVENT: {
                const auto found = anchors_.find(reinterpret_cast<const char*>(event.data.alias.anchor));
                if (found == anchors_.end()) return Failure{"Invalid YAML: unknown anchor."};
                // The cost is added and judged before the value is copied. With ten scalars in a
                // list and ten aliases to the level below in each further list, sizes grow as 11,
                // 111, 1111 nodes and so on, and the sixth level is refused while being filled.
                // The byte count stops a long string repeated by few nodes.
                alias_nodes_ += found->second.nodes;
                bytes_ += found->second.bytes;
                if (alias_nodes_ > kMaxYamlAliasNodes + nodes_ || !output_within_cap(bytes_))
                    return Failure{"Invalid YAML: aliases expand into too many nodes."};
                const bool scalar = found->second.value.type != JsonValue::Type::array &&
                                    found->second.value.type != JsonValue::Type::object;
                std::string key_text;
                // An alias used as a key needs text: a string gives its own, any other scalar its
                // JSON spelling.
                if (scalar) {
                    if (found->second.value.type == JsonValue::Type::string) key_text = found->second.value.text;
                    else actions::write_compact_json(key_text, found->second.value);
                }
                // Hands over a copy, since later aliases may ask for the same anchor.
                if (!place(found->second.value, key_text, scalar)) return Failure{error_};
                break;
            }
            // The start of the stream and the end of a document carry nothing to store.
            default: break;
        }
    }
}

TransformOutcome transform_yaml_to_json(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view trimmed = text::trim_white_space(context.text);
    if (trimmed.empty()) return TransformOutcome::failure("Invalid YAML: document is empty.");
    YamlReader reader(trimmed, context);
    auto value = reader.read();
    if (!value.ok()) return TransformOutcome::failure(value.error());
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::string out;
    // The writer answers false when the text would not fit, which is reported like any other
    // oversized output.
    if (!actions::write_pretty_json(out, value.value(), "  ")) return too_large();
    return finish_text_transformation(context, std::move(out), "Converted YAML to JSON.", "YAML is already valid JSON.");
}

// Walks a JsonValue and feeds libyaml's emitter the matching events, while the emitter hands its
// text back through write(). Its callback holds the address of this object, so the object must not
// be copied or moved. One instance serves one document, because out_ is moved out at the end.
class YamlWriter {
public:
    YamlWriter() {
        yaml_emitter_initialize(&emitter_);
        yaml_emitter_set_output(&emitter_, &YamlWriter::write, this);
        // Characters beyond ASCII are written as themselves instead of as escapes.
        yaml_emitter_set_unicode(&emitter_, 1);
        // A negative width means no limit, so long strings are not folded over several lines.
        yaml_emitter_set_width(&emitter_, -1);
        yaml_emitter_set_indent(&emitter_, 2);
    }
    ~YamlWriter() { yaml_emitter_delete(&emitter_); }
    YamlWriter(const YamlWriter&) = delete;
    YamlWriter& operator=(const YamlWriter&) = delete;

    // The YAML text of `value`, or the sentence saying why there is none.
    Result<std::string> document(const JsonValue& value) {
        yaml_event_t event;
        // The emitter insists on this order: stream start, document start, one node, document end,
        // stream end. It buffers its output, so out_ is complete only after the last event.
        yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
        if (!emit(event)) return failure();
        yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
        if (!emit(event) || !node(value)) return failure();
        yaml_document_end_event_initialize(&event, 1);
        if (!emit(event)) return failure();
        yaml_stream_end_event_initialize(&event);
        if (!emit(event)) return failure();
        return std::move(out_);
    }

private:
    static int write(void* self, unsigned char* buffer, std::size_t size) {
        auto* writer = static_cast<YamlWriter*>(self);
        // Checked before appending, so out_ never grows beyond the cap. Returning 0 makes the
        // running emit call fail, and the flag tells failure() the true reason.
        if (!output_within_cap(writer->out_.size() + size)) {
            writer->too_large_ = true;
            return 0;
        }
        writer->out_.append(reinterpret_cast<const char*>(buffer), size);
        return 1;
    }
    // The emitter takes over the event and frees it even on failure, so callers may reuse their
    // variable without deleting anything.
    bool emit(yaml_event_t& event) { return yaml_emitter_emit(&emitter_, &event) != 0; }
    Result<std::string> failure() {
        // The flags come first, because the emitter's own message would name only a write error,
        // or nothing at all for text it never received.
        if (too_large_) return Failure{std::string(kOutputTooLargeMessage)};
        if (invalid_text_) return Failure{std::string("YAML serialization error: a string is not valid UTF-8.")};
        return Failure{std::string("YAML serialization error: ") + (emitter_.problem ? emitter_.problem : "unknown error")};
    }
    bool scalar(std::string_view text, bool quoted) {
        yaml_event_t event;
        // libyaml refuses text that is not UTF-8 and leaves the event unset: emitting it would free stale memory.
        if (!yaml_scalar_event_initialize(&event, nullptr, nullptr, reinterpret_cast<const yaml_char_t*>(text.data()),
                                          static_cast<int>(text.size()), quoted ? 0 : 1, 1,
                                          quoted ? YAML_DOUBLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE)) {
            invalid_text_ = true;
            return false;
        }
        // Without forced quotes the emitter chooses the style itself and still quotes a text such
        // as "a: b" that cannot stand plain.
        return emit(event);
    }
    // A string that would read back as another type, or as another string, is quoted.
    bool string(std::string_view text) {
        // The string 12 must come out as "12", and an empty string as "", since a bare empty value
        // reads as null.
        return scalar(text, plain_kind(text) != PlainKind::string || is_yaml11_boolean(text));
    }
    // Calls itself for nested values. A false return climbs straight out, leaving the emitter in
    // the middle of the document, so the writer is of no further use then.
    bool node(const JsonValue& value) {
        yaml_event_t event;
        switch (value.type) {
            case JsonValue::Type::object:
                yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
                if (!emit(event)) return false;
                for (const auto& member : value.members)
                    if (!string(member.key) || !node(member.value)) return false;
                yaml_mapping_end_event_initialize(&event);
                return emit(event);
            case JsonValue::Type::array:
                yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
                if (!emit(event)) return false;
                for (const auto& item : value.items)
                    if (!node(item)) return false;
                yaml_sequence_end_event_initialize(&event);
                return emit(event);
            case JsonValue::Type::string:
            case JsonValue::Type::number_text: return string(value.text);
            case JsonValue::Type::null: return scalar("null", false);
            case JsonValue::Type::boolean: return scalar(value.boolean ? "true" : "false", false);
            // The numeric types are written bare, so that they read back as numbers.
            default: {
                std::string number;
                actions::append_json_number(number, value);
                return scalar(number, false);
            }
        }
    }

    yaml_emitter_t emitter_;
    std::string out_;
    bool too_large_ = false;
    bool invalid_text_ = false;
};

TransformOutcome transform_json_to_yaml(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const actions::CancelCheck cancelled = [&context] { return context.is_cancelled(); };
    // Reads leniently, unlike the CSV conversion, which asks for strict JSON.
    auto read = actions::read_json(context.text, actions::JsonReadOptions{actions::JsonReading::lenient, true, true, nullptr, &cancelled});
    if (!read.ok()) return TransformOutcome::failure(actions::json_reading_failure("Invalid JSON: ", read.error()));
    // YamlWriter has no cancel check of its own, so this is the last look at the flag before the
    // whole document is emitted.
    if (auto stop = check_cancelled(context)) return std::move(*stop);
    YamlWriter writer;
    auto yaml = writer.document(read.value());
    if (!yaml.ok()) return TransformOutcome::failure(yaml.error());
    std::string out = std::move(yaml.value());
    // Drops a leading document marker with its line break, five bytes with CRLF or four with LF,
    // so that the text starts with the data.
    if (out.starts_with("---\r\n")) out.erase(0, 5);
    else if (out.starts_with("---\n")) out.erase(0, 4);
    return finish_text_transformation(context, std::move(out), "Converted JSON to YAML.", "JSON is already valid YAML.");
}

}  // namespace

// Makes the four conversions reachable by their action identifiers.
void register_data_format_actions(ActionTable& table) {
    table.add(TransformAction::csv_to_json, &transform_csv_to_json);
    table.add(TransformAction::json_to_csv, &transform_json_to_csv);
    table.add(TransformAction::json_to_yaml, &transform_json_to_yaml);
    table.add(TransformAction::yaml_to_json, &transform_yaml_to_json);
}

}  // namespace vornalith::transform

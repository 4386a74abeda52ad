/*
 * Turns the page's JSON description of a table edit into a typed csv::CsvMutationRequest. The type
 * member is looked up in kKinds first, and the resulting kind decides which further members are
 * read through Reader. The helpers report the first problem by throwing Failure, and
 * read_csv_mutation_request turns that into a failed Result, so a half-filled request isn't
 * returned. The checks cover presence, JSON type and integer range; nothing is compared with the
 * table's size.
 */
#include "commands/csv/mutation_request.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "app/command.h"

namespace vornalith::commands {

namespace {

using Kind = csv::CsvMutationKind;

// The order here is also the order of the names in the unknown-variant message. The array length
// is spelled out, so a new kind means raising it and adding a case to the switch below.
constexpr std::array<std::pair<std::string_view, Kind>, 10> kKinds{{
    {"edit-cell", Kind::EditCell},
    {"edit-header", Kind::EditHeader},
    {"clear-cell", Kind::ClearCell},
    {"clear-selection", Kind::ClearSelection},
    {"delete-rows", Kind::DeleteRows},
    {"delete-columns", Kind::DeleteColumns},
    {"add-row", Kind::AddRow},
    {"add-column", Kind::AddColumn},
    {"move-rows", Kind::MoveRows},
    {"move-columns", Kind::MoveColumns},
}};

struct Reader {
    const Json& object;

    // Tells an absent member from a present one: a null value passes here and is then refused by
    // the caller's type check.
    const Json& field(const char* key) const {
        auto it = object.find(key);
        if (it == object.end()) throw Failure{"missing field `" + std::string(key) + "`"};
        return *it;
    }
    std::uint64_t index(const char* key) const {
        const Json& value = field(key);
        // Non-negative integers pass whether stored signed or unsigned; -1 and 3.0 are refused as
        // type mismatches. The sign is tested before the unsigned read because -1 would otherwise
        // wrap to 18446744073709551615.
        if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0))
            throw Failure{type_mismatch(value, "usize")};
        return value.get<std::uint64_t>();
    }
    std::int32_t direction() const {
        const Json& value = field("direction");
        if (!value.is_number_integer()) throw Failure{type_mismatch(value, "i32")};
        // The range is tested at full width before narrowing, with a branch per storage form:
        // 2147483648 is refused, -2147483648 and 0 are accepted.
        const bool in_range = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                                  : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                        value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!in_range) throw Failure{"invalid value: integer `" + value.dump() + "`, expected i32"};
        return value.get<std::int32_t>();
    }
    std::string text(const char* key) const {
        const Json& value = field(key);
        if (!value.is_string()) throw Failure{type_mismatch(value, "a string")};
        return value.get<std::string>();
    }
};

Kind kind_of(const Json& type) {
    if (!type.is_string()) throw Failure{type_mismatch(type, "a string")};
    const auto& name = type.get_ref<const std::string&>();
    // The names gathered during the scan are used only when no entry matches, by which time the
    // list is complete.
    std::string expected;
    for (const auto& [text, kind] : kKinds) {
        if (text == name) return kind;
        expected += (expected.empty() ? "`" : ", `") + std::string(text) + "`";
    }
    throw Failure{"unknown variant `" + name + "`, expected one of " + expected};
}

}  // namespace

Result<csv::CsvMutationRequest> read_csv_mutation_request(const Json& mutation) {
    try {
        if (!mutation.is_object()) throw Failure{type_mismatch(mutation, "internally tagged enum CsvMutationRequest")};
        const Reader in{mutation};
        csv::CsvMutationRequest q;
        q.kind = kind_of(in.field("type"));
        switch (q.kind) {
        case Kind::EditCell:
            q.row_index = in.index("rowIndex");
            q.col_index = in.index("colIndex");
            q.new_value = in.text("newValue");
            break;
        case Kind::EditHeader:
            q.col_index = in.index("colIndex");
            q.new_value = in.text("newValue");
            break;
        case Kind::ClearCell:
            q.row_index = in.index("rowIndex");
            q.col_index = in.index("colIndex");
            break;
        case Kind::ClearSelection:
            q.start_row = in.index("startRow");
            q.end_row = in.index("endRow");
            q.start_col = in.index("startCol");
            q.end_col = in.index("endCol");
            break;
        case Kind::DeleteRows:
        case Kind::DeleteColumns:
            q.start = in.index("start");
            q.end = in.index("end");
            break;
        case Kind::AddRow:
        case Kind::AddColumn:
            q.index = in.index("index");
            break;
        case Kind::MoveRows:
        case Kind::MoveColumns:
            q.start = in.index("start");
            q.end = in.index("end");
            q.direction = in.direction();
            break;
        }
        return q;
    } catch (Failure& failure) {
        return failure;
    }
}

}  // namespace vornalith::commands

// Tables are named after their first column that describes data, else after their shape.
#include <algorithm>
#include <array>
#include <string>

#include "structured.h"
#include "text/regex.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

// Entries must be lower-case, as they are compared with the lowered column name. The array size
// has to follow the list: a larger size would leave empty entries at the end.
constexpr std::array<std::string_view, 30> kUninformativeColumns = {
    // identifiers
    "id", "_id", "uuid", "guid", "index", "idx", "row", "row_number", "row_num", "key", "pk", "rowid",
    // times
    "created_at", "updated_at", "deleted_at", "timestamp", "date", "time", "datetime", "created", "updated",
    "modified", "modified_at",
    // coordinates
    "latitude", "longitude", "lat", "lng", "lon", "x", "y",
};

std::string_view strip_char(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

}  // namespace

// Returns views into the given line, so the line must outlive them. Empty fields are dropped and
// do not count as columns later.
std::vector<std::string_view> split_header_fields(std::string_view line, char delimiter) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t end = line.find(delimiter, start);
        std::string_view piece = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Peels from the outside in: blanks, double quotes, single quotes, then blanks again, so
        // "' name '" in double quotes ends as name.
        piece = trim_space(strip_char(strip_char(trim_space(piece), '"'), '\''));
        if (!piece.empty()) fields.push_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

// Works on the lowered name, so "Column_12", "col3" and "VAR_A" are all recognised as numbered or
// lettered placeholders.
bool is_uninformative_column(std::string_view field) {
    static const text::Regex numbered = text::Regex::must(R"(^(col|column|field|unnamed|var|v)_?[\d]+$)");
    static const text::Regex lettered = text::Regex::must(R"(^(col|column|field|unnamed|var|v)_?[a-z]$)");
    std::string lower = text::to_lower(field);
    if (std::find(kUninformativeColumns.begin(), kUninformativeColumns.end(), lower) != kUninformativeColumns.end()) {
        return true;
    }
    // Foreign keys such as "customer_id" say little about the table. The length check asks for at
    // least one character before the suffix.
    if (lower.size() >= 4 && lower.ends_with("_id")) return true;
    return numbered.is_match(lower) || lettered.is_match(lower);
}

// Returns the first informative column as written. If there is none, the name describes the shape
// of the table.
RawName name_from_csv_header(std::string_view capped) {
    if (capped.empty()) return std::nullopt;
    std::string_view first = capped.substr(0, capped.find('\n'));
    std::string_view header = trim_space(first);
    if (header.empty()) return std::nullopt;

    auto tabs = std::count(header.begin(), header.end(), '\t');
    auto commas = std::count(header.begin(), header.end(), ',');
    // Tabs must outnumber commas to be the delimiter; a tie goes to the comma. A header with
    // neither becomes a single field.
    auto fields = split_header_fields(header, tabs > commas ? '\t' : ',');
    if (fields.empty()) return std::nullopt;

    for (std::string_view field : fields) {
        if (!is_uninformative_column(field)) return std::string(field);
    }
    std::size_t lines = split_lines(capped).size();
    std::string shape = std::to_string(fields.size()) + "-cols";
    // The header line is not a row: "id,x,y" followed by nine lines gives "3-cols-9-rows", and the
    // header alone gives "3-cols". Rows are counted in the capped text that was passed in.
    if (lines > 1) shape += "-" + std::to_string(lines - 1) + "-rows";
    return shape;
}

}  // namespace vornalith::langnaming

// Writing a table back to CSV text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "csv/table.h"

namespace vornalith::csv {

// Header row first, then every data row, each with its own cells, LF between records and none at
// the end. A cell is quoted only when it holds the delimiter, a quote, CR or LF (quotes doubled),
// when it is a header cell holding another delimiter candidate, when it holds a comma under a
// header of one cell (which names no delimiter, so the text reads back with commas), or when it is
// the first or last cell of the text and starts or ends with white space; a record with no cells or one empty cell
// is written as "" so that it does not read back as blank.
// `size_hint`, the length of the table's last known text, sizes the buffer up front.
// `record_starts`, when given, gets the offset of every record (the header first) and, last, the
// text's size plus one.
std::string serialize_csv(const CsvTable& table, char delimiter, std::size_t size_hint = 0,
                          std::vector<std::size_t>* record_starts = nullptr);
// Record `index` (0: the header, r + 1: data row r) as serialize_csv writes it, with its LF.
std::string serialize_csv_record(const CsvTable& table, char delimiter, std::size_t index);

}  // namespace vornalith::csv

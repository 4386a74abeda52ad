// Writing a table back to CSV text.
#pragma once

#include <string>

#include "csv/table.h"

namespace vornalith::csv {

// Header row first, then every data row, each with its own cells, LF between records and none at
// the end. A cell is quoted only when it holds the delimiter, a quote, CR or LF (quotes doubled),
// when it is a header cell holding another delimiter candidate, or when it is the first or last
// cell of the text and starts or ends with white space; a record with no cells or one empty cell
// is written as "" so that it does not read back as blank.
std::string serialize_csv(const CsvTable& table, char delimiter);

}  // namespace vornalith::csv

// The JSON forms of the table session's answers, with their keys in the page's order.
#pragma once

#include "base/json.h"
#include "csv/session.h"

namespace vornalith {

Json csv_snapshot_json(const csv::CsvSnapshot& snapshot);
Json csv_mutation_result_json(const csv::CsvMutationResult& result);
Json csv_rows_page_json(const csv::CsvRowsPage& page);

}  // namespace vornalith

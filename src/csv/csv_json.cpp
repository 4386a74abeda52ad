/*
 * Turns the table session's results into JSON objects for the page. Each form carries the table
 * version, the mutation result through the snapshot nested in it.
 */
#include "csv/csv_json.h"

namespace vornalith {

Json csv_snapshot_json(const csv::CsvSnapshot& snapshot) {
    Json out;
    out["headers"] = snapshot.headers;
    out["rowCount"] = snapshot.row_count;
    // Makes a one-character string, because a bare char would become a number: a comma would be
    // sent as 44 instead of ",".
    out["delimiter"] = std::string(1, snapshot.delimiter);
    out["errors"] = snapshot.errors;
    out["version"] = snapshot.version;
    out["liveMirrorEnabled"] = snapshot.live_mirror_enabled;
    return out;
}

Json csv_mutation_result_json(const csv::CsvMutationResult& result) {
    Json out;
    out["snapshot"] = csv_snapshot_json(result.snapshot);
    out["applied"] = result.applied;
    // An absent optional is written as an explicit null, so the key is there in either case; the
    // next line does the same.
    out["mirrorText"] = result.mirror_text ? Json(*result.mirror_text) : Json(nullptr);
    out["mirrorUserEvent"] = result.mirror_user_event ? Json(*result.mirror_user_event) : Json(nullptr);
    return out;
}

Json csv_rows_page_json(const csv::CsvRowsPage& page) {
    Json out;
    out["start"] = page.start;
    out["rows"] = page.rows;
    out["version"] = page.version;
    return out;
}

}  // namespace vornalith

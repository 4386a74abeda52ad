// `csv_mutate`'s `mutation` argument: a record tagged by `type` (kebab-case) with its variant's fields.
#pragma once

#include "base/json.h"
#include "base/result.h"
#include "csv/edits.h"

namespace vornalith::commands {

// The failure is the JSON reader's description of what is wrong; members outside the variant are ignored.
Result<csv::CsvMutationRequest> read_csv_mutation_request(const Json& mutation);

}  // namespace vornalith::commands

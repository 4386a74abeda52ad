// Helpers of the CSV engine tests: a table as plain vectors, and a parse without control.
#pragma once

#include <string>
#include <vector>

#include "csv/session.h"

namespace vornalith::csv::testing {

using Rows = std::vector<std::vector<std::string>>;

inline std::vector<std::string> headers_of(const CsvTable& table) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.header_count(); ++i) out.emplace_back(table.header(i));
    return out;
}

inline Rows rows_of(const CsvTable& table) {
    Rows out;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        auto& row = out.emplace_back();
        for (std::size_t c = 0; c < table.row_length(r); ++c) row.emplace_back(table.cell(r, c));
    }
    return out;
}

inline CsvSession parse_session(std::string text) { return CsvSession::parse(std::move(text), {}); }

}  // namespace vornalith::csv::testing

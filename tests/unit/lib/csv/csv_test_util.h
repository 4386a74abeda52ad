// Helpers of the CSV engine tests: a table as plain vectors, a parse without control, and the requests
// the edit tables build.
#pragma once

#include <cstdint>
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

// A request over rows or columns start..end; direction for the moves.
inline CsvMutationRequest span_request(CsvMutationKind kind, std::uint64_t start, std::uint64_t end,
                                       std::int32_t direction = 0) {
    CsvMutationRequest q;
    q.kind = kind;
    q.start = q.index = start;
    q.end = end;
    q.direction = direction;
    return q;
}

inline CsvMutationRequest selection(std::uint64_t r0, std::uint64_t r1, std::uint64_t c0, std::uint64_t c1) {
    CsvMutationRequest q;
    q.kind = CsvMutationKind::ClearSelection;
    q.start_row = r0;
    q.end_row = r1;
    q.start_col = c0;
    q.end_col = c1;
    return q;
}

}  // namespace vornalith::csv::testing

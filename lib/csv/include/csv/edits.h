// Table edits: the user-level requests of the table view, the reversible primitive operations they
// plan into, applying them, and their inverses for undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "csv/cell_rows.h"
#include "csv/table.h"

namespace vornalith::csv {

// Past the table's current width, a write may pad a row or the header up to this many cells.
inline constexpr std::size_t kCsvMaxNewColumns = 16'384;

enum class CsvMutationKind {
    EditCell, EditHeader, ClearCell, ClearSelection, DeleteRows,
    DeleteColumns, AddRow, AddColumn, MoveRows, MoveColumns,
};

// Indexes count from 0 over data rows and columns; ranges include both ends.
struct CsvMutationRequest {
    CsvMutationKind kind = CsvMutationKind::EditCell;
    std::uint64_t row_index = 0, col_index = 0;
    std::uint64_t start_row = 0, end_row = 0, start_col = 0, end_col = 0;
    std::uint64_t start = 0, end = 0, index = 0;
    std::int32_t direction = 0;
    std::string new_value;
};

struct CsvEditOp {
    enum class Kind {
        SetCell, SetHeader, InsertRow, RemoveRow, RemoveRows,
        InsertRows, RemoveColumns, InsertColumns, ClearRange, RestoreRange,
    };
    Kind kind = Kind::SetCell;
    // SetCell: row; SetHeader, InsertRow, RemoveRow, InsertRows, InsertColumns: index;
    // RemoveRows, RemoveColumns: start; ClearRange, RestoreRange: start row.
    std::size_t index = 0;
    std::size_t end = 0;         // RemoveRows, RemoveColumns: end; ranges: end row
    std::size_t column = 0;      // SetCell: column; ranges: start column
    std::size_t end_column = 0;  // ranges: end column
    std::string old_text, new_text;  // SetCell, SetHeader
    CellRows names;  // RemoveColumns, InsertColumns: the header names, as one row
    // InsertRow, RemoveRow, RemoveRows, InsertRows: the rows; RemoveColumns, InsertColumns: one list
    // of cells per data row; ClearRange, RestoreRange: one list of values per row of the range.
    CellRows cells;
    // InsertColumns: the empty rows it appends to hold its cells; RemoveColumns: the trailing rows
    // it drops again (its undo).
    std::size_t added_rows = 0;
    // SetCell, SetHeader: the length of the row or header before a write that padded it.
    std::vector<std::size_t> lengths;
    // The InsertColumns of a column move, and the RemoveColumns of its undo: where each list of
    // `cells` sits in its row (a row shorter than the index holds it at its end); empty when every
    // row holds it at the index. Recorded rather than worked out from row lengths, which a cleared
    // range kept padded through undo may have grown since. (An added column's empty cells may land
    // anywhere in a row's empty tail.)
    std::vector<std::size_t> positions;
    // Set on the operations of an undo: padding a cell edit added is cut off again to `lengths`, so
    // that undo gives back the table exactly and a later redo replays on the same table. A cleared
    // range keeps its padding through undo: the restored rows stay as wide as the range.
    bool cut_back = false;
};

using CsvEditEntry = std::vector<CsvEditOp>;

// The operations a request plans; empty when it would change nothing. Indexes beyond the table are
// clamped: a request never creates rows and never pads past kCsvMaxNewColumns beyond the width.
CsvEditEntry plan_csv_mutation(const CsvTable& table, const CsvMutationRequest& request);
// How many cells applying `op` may add to the table.
std::size_t csv_op_growth(const CsvTable& table, const CsvEditOp& op);
void apply_csv_op(CsvTable& table, const CsvEditOp& op);
// The operations that undo `entry`, in the order to apply them.
CsvEditEntry invert_csv_entry(const CsvEditEntry& entry);
// Bytes of memory an entry holds.
std::size_t csv_entry_memory(const CsvEditEntry& entry);

}  // namespace vornalith::csv

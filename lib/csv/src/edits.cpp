/*
 * Planning reads the table and records the old contents an operation will overwrite or remove, so
 * the resulting entry can be undone without looking at the table as it was. Applying an operation
 * is the one step here that changes the table, and inverting works on the entry alone. Within an
 * entry, indexes refer to the table as the preceding operations left it, so operations must run in
 * order, and those of an inverse in the order it returns them. Planning, growth and applying share
 * the same clamping helpers, which turn inclusive ends into exclusive bounds.
 */
#include "csv/edits.h"

#include <algorithm>
#include <optional>

namespace vornalith::csv {

namespace {

using Kind = CsvEditOp::Kind;

// min(end + 1, limit) without overflowing at the largest index.
std::size_t end_exclusive(std::uint64_t end, std::size_t limit) {
    // With a limit of 5, end 3 gives 4, while 4 and the largest 64-bit index both give 5. A limit
    // of 0 gives 0, so loops over an empty table do not run.
    return end >= limit ? limit : static_cast<std::size_t>(end) + 1;
}

// Starts a list even when the row ends before `begin`, so that list r keeps belonging to row r. A
// row of 3 cells copied over [2, 5) yields one cell, and over [4, 6) an empty list.
void copy_row_cells(const CsvTable& table, std::size_t row, std::size_t begin, std::size_t end, CellRows& out) {
    out.start_row();
    const std::size_t stop = std::min(end, table.row_length(row));
    for (std::size_t c = begin; c < stop; ++c) out.add(table.cell(row, c));
}

CellRows copy_rows(const CsvTable& table, std::size_t begin, std::size_t end) {
    CellRows rows;
    for (std::size_t r = begin; r < end; ++r) copy_row_cells(table, r, 0, table.row_length(r), rows);
    return rows;
}

CellRows copy_header(const CsvTable& table, std::size_t begin, std::size_t end) {
    CellRows names;
    names.start_row();
    for (std::size_t i = begin; i < end; ++i) names.add(table.header(i));
    return names;
}

// Cells [begin, end) of every data row: one list per row, empty for a row shorter than begin + 1.
CellRows copy_column_cells(const CsvTable& table, std::size_t begin, std::size_t end) {
    CellRows cells;
    for (std::size_t r = 0; r < table.row_count(); ++r) copy_row_cells(table, r, begin, end, cells);
    return cells;
}

// Shortens a row to `length` and never pads it; a row that is already short enough stays as it is.
void cut_row(CsvTable& table, std::size_t row, std::size_t length) {
    if (table.row_length(row) > length) table.remove_row_cells(row, length, table.row_length(row));
}

CsvEditOp op(Kind kind, std::size_t index, std::size_t end = 0) {
    CsvEditOp o;
    o.kind = kind;
    o.index = index;
    o.end = end;
    return o;
}

// The old text is copied out of its view, because the entry must outlive the write that replaces
// the cell. For SetHeader, `index` is the header column and `column` is unused.
CsvEditOp set_cell(Kind kind, std::size_t index, std::size_t column, std::string_view old_text, std::string new_text) {
    CsvEditOp o = op(kind, index);
    o.column = column;
    o.old_text = std::string(old_text);
    o.new_text = std::move(new_text);
    return o;
}

CsvEditOp columns_op(Kind kind, std::size_t index, std::size_t end, CellRows names, CellRows cells) {
    CsvEditOp o = op(kind, index, end);
    o.names = std::move(names);
    o.cells = std::move(cells);
    return o;
}

// A move of the block [start, end] of `count` items by one place; the target index after the block
// is taken out, or none.
std::optional<std::size_t> move_target(std::uint64_t start, std::uint64_t end, std::int32_t direction, std::size_t count) {
    // Once this has passed, end is below count, so the `end + 2` further down cannot wrap around.
    if (start > end || end >= count) return std::nullopt;
    if (direction < 0) return start == 0 ? std::nullopt : std::optional<std::size_t>(start - 1);
    // A block that already ends at the last item cannot move on. Otherwise, moving B C in A B C D
    // E (start 1, end 2) gives target 2: taking the block out leaves A D E, and inserting at 2
    // gives A D B C E. A direction of 0 moves the same way as a positive one.
    if (end + 2 > count) return std::nullopt;
    return static_cast<std::size_t>(start + 1);
}

}  // namespace

CsvEditEntry plan_csv_mutation(const CsvTable& table, const CsvMutationRequest& q) {
    const std::size_t n = table.row_count();
    const std::size_t h = table.header_count();
    const std::size_t write_limit = std::max(table.width(), kCsvMaxNewColumns);
    CsvEditEntry ops;
    switch (q.kind) {
    case CsvMutationKind::EditCell: {
        if (q.row_index >= n || q.col_index >= write_limit) break;
        const std::string_view old = table.cell(q.row_index, q.col_index);
        if (old == q.new_value) break;
        ops.push_back(set_cell(Kind::SetCell, q.row_index, q.col_index, old, q.new_value));
        // Recorded only when the write pads. Writing column 4 of a row with 2 cells makes it 5
        // cells long and stores length 2; undo writes the empty text back and then cuts the row to
        // 2.
        if (q.col_index >= table.row_length(q.row_index)) ops.back().lengths.push_back(table.row_length(q.row_index));
        break;
    }
    case CsvMutationKind::EditHeader: {
        if (q.col_index >= write_limit) break;
        const std::string_view old = table.header(q.col_index);
        if (old == q.new_value) break;
        ops.push_back(set_cell(Kind::SetHeader, q.col_index, 0, old, q.new_value));
        if (q.col_index >= h) ops.back().lengths.push_back(h);
        break;
    }
    case CsvMutationKind::ClearCell: {
        // Needs no bounds check, since a missing cell reads as "" and plans nothing. A cell with
        // text exists, so clearing it never pads and no length is recorded.
        const std::string_view old = table.cell(q.row_index, q.col_index);
        if (!old.empty()) ops.push_back(set_cell(Kind::SetCell, q.row_index, q.col_index, old, ""));
        break;
    }
    case CsvMutationKind::ClearSelection: {
        // Rows past the table and columns past the widest row hold nothing to clear. Shorter rows are
        // padded to the range's last column, as far as a cell edit may pad them.
        if (q.start_row > q.end_row || q.start_col > q.end_col || q.start_row >= n || q.start_col >= table.width()) break;
        const std::size_t end_row = std::min<std::uint64_t>(q.end_row, n - 1);
        const std::size_t end_col = std::min<std::uint64_t>(q.end_col, write_limit - 1);
        // Divides rather than multiplies, so that huge ranges cannot overflow. For 3 columns the
        // quotient is 33,333,333: that many rows pass and one more throws. The start column lies
        // below the table's width and so below the write limit, which keeps the divisor at 1 or
        // more.
        if ((end_row - q.start_row + 1) > kCsvMaxCells / (end_col - q.start_col + 1))
            throw CsvError(std::string(kCsvTooManyCellsMessage));
        CsvEditOp clear = op(Kind::ClearRange, q.start_row, end_row);
        clear.column = q.start_col;
        clear.end_column = end_col;
        for (std::size_t r = q.start_row; r <= end_row; ++r) {
            clear.cells.start_row();
            for (std::size_t c = q.start_col; c <= end_col; ++c) clear.cells.add(table.cell(r, c));
        }
        // A range that holds no text plans nothing, so its short rows are not padded either.
        if (clear.cells.any_non_empty()) ops.push_back(std::move(clear));
        break;
    }
    case CsvMutationKind::DeleteRows: {
        const std::size_t s = std::min<std::uint64_t>(q.start, n);
        const std::size_t e = end_exclusive(q.end, n);
        // Also rejects a reversed range and an empty table. With 10 rows, start 7 and end 50 give
        // s = 7 and e = 10, and the operation stores the inclusive end 9.
        if (q.start < e) {
            CsvEditOp remove = op(Kind::RemoveRows, s, e - 1);
            remove.cells = copy_rows(table, s, e);
            ops.push_back(std::move(remove));
        }
        break;
    }
    case CsvMutationKind::DeleteColumns: {
        if (q.start >= h || q.start > q.end) break;
        const std::size_t s = q.start;
        const std::size_t e = std::min<std::uint64_t>(q.end, h - 1);
        // Taking every header column also takes every row, so the rows are kept whole for undo.
        const bool takes_all = s == 0 && e == h - 1;
        // Copying up to the table's width also keeps cells that lie beyond the last header column,
        // which would otherwise be lost with their rows.
        ops.push_back(columns_op(Kind::RemoveColumns, s, e, copy_header(table, s, e + 1),
                                 copy_column_cells(table, s, takes_all ? table.width() : e + 1)));
        break;
    }
    case CsvMutationKind::AddRow: {
        CsvEditOp insert = op(Kind::InsertRow, std::min<std::uint64_t>(q.index, n));
        insert.cells.start_row();
        // A table without a header still gets a row of one cell.
        for (std::size_t i = 0; i < std::max<std::size_t>(h, 1); ++i) insert.cells.add("");
        ops.push_back(std::move(insert));
        break;
    }
    case CsvMutationKind::AddColumn: {
        CellRows cells;
        // A table without rows plans one list, which makes applying the operation append a row;
        // `added_rows` records that row for undo.
        for (std::size_t r = 0; r < std::max<std::size_t>(n, 1); ++r) {
            cells.start_row();
            cells.add("");
        }
        CellRows names;
        names.start_row();
        names.add("");
        CsvEditOp insert = columns_op(Kind::InsertColumns, std::min<std::uint64_t>(q.index, h), 0, std::move(names), std::move(cells));
        insert.added_rows = n == 0 ? 1 : 0;
        ops.push_back(std::move(insert));
        break;
    }
    case CsvMutationKind::MoveRows: {
        const auto target = move_target(q.start, q.end, q.direction, n);
        if (!target) break;
        CsvEditOp remove = op(Kind::RemoveRows, q.start, q.end);
        remove.cells = copy_rows(table, q.start, q.end + 1);
        // The target already counts the rows as taken out, so this must follow the removal.
        CsvEditOp insert = op(Kind::InsertRows, *target);
        insert.cells = remove.cells;
        ops.push_back(std::move(remove));
        ops.push_back(std::move(insert));
        break;
    }
    case CsvMutationKind::MoveColumns: {
        const auto target = move_target(q.start, q.end, q.direction, h);
        if (!target) break;
        CellRows names = copy_header(table, q.start, q.end + 1);
        CellRows cells = copy_column_cells(table, q.start, q.end + 1);
        // A row left shorter than the target takes the block at its end.
        std::vector<std::size_t> positions;
        bool short_row = false;
        for (std::size_t r = 0; r < n; ++r) {
            // The row's length without its block cells is the furthest place the block can go.
            // When column 0 moves to target 1, a row of 3 cells has 2 left and takes it at 1,
            // while a row of 1 cell has none left and takes it at 0.
            positions.push_back(std::min(table.row_length(r) - cells.row_size(r), *target));
            short_row = short_row || positions.back() < *target;
        }
        // Names and cells are copied here because the insert on the next line moves them away.
        ops.push_back(columns_op(Kind::RemoveColumns, q.start, q.end, names, cells));
        ops.push_back(columns_op(Kind::InsertColumns, *target, 0, std::move(names), std::move(cells)));
        if (short_row) ops.back().positions = std::move(positions);
        break;
    }
    }
    return ops;
}

// Measures one operation against the table as it stands and ignores cells that others in the entry
// free, so the insert half of a move counts in full. Rows appended by InsertColumns add no cells
// beyond those in its lists.
std::size_t csv_op_growth(const CsvTable& table, const CsvEditOp& o) {
    const std::size_t n = table.row_count();
    switch (o.kind) {
    case Kind::SetCell:
        return o.index < n && o.column >= table.row_length(o.index) ? o.column + 1 - table.row_length(o.index) : 0;
    case Kind::SetHeader:
        return o.index >= table.header_count() ? o.index + 1 - table.header_count() : 0;
    case Kind::InsertRow:
    case Kind::InsertRows:
        return o.cells.cell_count();
    case Kind::InsertColumns:
        return o.names.cell_count() + o.cells.cell_count();
    case Kind::ClearRange:
    case Kind::RestoreRange: {
        std::size_t growth = 0;
        // A row of 3 cells in a range whose last column is 4 grows by 2; a row that reaches past
        // that column adds nothing.
        for (std::size_t r = o.index; r < end_exclusive(o.end, n); ++r)
            if (o.end_column >= table.row_length(r)) growth += o.end_column + 1 - table.row_length(r);
        return growth;
    }
    case Kind::RemoveRow:
    case Kind::RemoveRows:
    case Kind::RemoveColumns:
        return 0;
    }
    return 0;
}

void apply_csv_op(CsvTable& table, const CsvEditOp& o) {
    // Taken before anything changes; the cases below rely on this being the old row count.
    const std::size_t n = table.row_count();
    switch (o.kind) {
    case Kind::SetCell:
        if (o.index >= n) break;
        table.set_cell(o.index, o.column, o.new_text);
        // The cut must come after the write, because the write itself pads a row that is too
        // short.
        if (o.cut_back && !o.lengths.empty()) cut_row(table, o.index, o.lengths[0]);
        break;
    case Kind::SetHeader:
        table.set_header(o.index, o.new_text);
        if (o.cut_back && !o.lengths.empty() && table.header_count() > o.lengths[0])
            table.remove_header_cells(o.lengths[0], table.header_count());
        break;
    case Kind::InsertRow:
    case Kind::InsertRows:
        table.insert_rows(std::min(o.index, n), o.cells);
        break;
    case Kind::RemoveRow:
        if (o.index < n) table.remove_rows(o.index, o.index + 1);
        break;
    case Kind::RemoveRows: {
        const std::size_t e = end_exclusive(o.end, n);
        if (o.index < e) table.remove_rows(o.index, e);
        break;
    }
    case Kind::RemoveColumns: {
        // Each row loses exactly the cells recorded for it, from where InsertColumns put them
        // (a row shorter than the index took them at its end), so that undo is exact on ragged rows.
        const std::size_t h = table.header_count();
        const std::size_t k = std::min(o.names.cell_count(), h);
        if (k > 0) {
            const std::size_t at = std::min(h - k, o.index);
            table.remove_header_cells(at, at + k);
        }
        for (std::size_t r = 0; r < std::min(n, o.cells.row_count()); ++r) {
            const std::size_t count = o.cells.row_size(r);
            const std::size_t length = table.row_length(r);
            // An empty list means the row never reached these columns, so it has nothing to lose.
            if (count == 0 || count > length) continue;
            // A column added at index 4 to a row of 2 cells landed at 2. The row now has 3 cells,
            // and min(3 - 1, 4) finds it at 2 again.
            const std::size_t at = std::min(length - count, r < o.positions.size() ? o.positions[r] : o.index);
            table.remove_row_cells(r, at, at + count);
        }
        // Without header columns no rows remain. Otherwise the rows that the insert appended are
        // dropped from the end; n still holds here, as only cells have been removed so far.
        if (table.header_count() == 0)
            table.remove_rows(0, n);
        else if (o.added_rows > 0)
            table.remove_rows(n - std::min(o.added_rows, n), n);
        break;
    }
    case Kind::InsertColumns: {
        const std::size_t p = std::min(o.index, table.header_count());
        table.insert_header_cells(p, o.names);
        // The rows must exist before cells go into them. This happens when a column is added to a
        // table without rows, and when undoing the removal of every column, which took the rows
        // too.
        if (n < o.cells.row_count()) table.append_empty_rows(o.cells.row_count() - n);
        for (std::size_t r = 0; r < o.cells.row_count(); ++r)
            table.insert_row_cells(r, std::min(table.row_length(r), r < o.positions.size() ? o.positions[r] : p), o.cells, r);
        break;
    }
    case Kind::ClearRange:
    case Kind::RestoreRange:
        for (std::size_t r = o.index; r < end_exclusive(o.end, n); ++r) {
            // Writing each column up to the last pads short rows. Restoring writes "" where the
            // row had no cell, so the padding stays.
            for (std::size_t c = o.column; c <= o.end_column; ++c)
                table.set_cell(r, c, o.kind == Kind::ClearRange ? std::string_view() : o.cells.cell_or_empty(r - o.index, c - o.column));
        }
        break;
    }
}

CsvEditEntry invert_csv_entry(const CsvEditEntry& entry) {
    CsvEditEntry inverse;
    inverse.reserve(entry.size());
    // Walks backwards, since the last operation applied must be undone first.
    for (auto it = entry.rbegin(); it != entry.rend(); ++it) {
        // Works on a copy, which carries the recorded cells, names, lengths and positions over;
        // most kinds then need little more than the opposite kind.
        CsvEditOp o = *it;
        o.cut_back = true;
        switch (o.kind) {
        case Kind::SetCell:
        case Kind::SetHeader:
            std::swap(o.old_text, o.new_text);
            break;
        case Kind::InsertRow: o.kind = Kind::RemoveRow; break;
        case Kind::RemoveRow: o.kind = Kind::InsertRow; break;
        case Kind::RemoveRows: o.kind = Kind::InsertRows; break;
        case Kind::InsertRows:
            o.kind = Kind::RemoveRows;
            // The end is inclusive: 2 rows inserted at index 3 are removed as 3 to 4.
            o.end = o.index + o.cells.row_count() - 1;
            break;
        case Kind::RemoveColumns:
            o.kind = Kind::InsertColumns;
            // The insert gets back any missing rows from the number of lists in `cells`.
            o.added_rows = 0;
            break;
        case Kind::InsertColumns:
            o.kind = Kind::RemoveColumns;
            o.end = o.index + o.names.cell_count() - 1;
            break;
        case Kind::ClearRange: o.kind = Kind::RestoreRange; break;
        case Kind::RestoreRange: o.kind = Kind::ClearRange; break;
        }
        inverse.push_back(std::move(o));
    }
    return inverse;
}

std::size_t csv_entry_memory(const CsvEditEntry& entry) {
    // Adds up capacities rather than lengths, as unused buffer space takes memory too.
    std::size_t bytes = sizeof(CsvEditEntry);
    for (const CsvEditOp& o : entry)
        bytes += sizeof(CsvEditOp) + o.old_text.capacity() + o.new_text.capacity() + o.names.memory() + o.cells.memory() +
                 (o.lengths.capacity() + o.positions.capacity()) * sizeof(std::size_t);
    return bytes;
}

}  // namespace vornalith::csv

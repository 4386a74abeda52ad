/*
 * Holds a CSV table as cell references and edits it in place. A reference of 0 is an empty cell;
 * text from an edit goes through store into a slot of owned_, and release hands that slot back
 * through free_slots_ for reuse. The editing methods keep cell_count_, the total of header and row
 * cells, in step with each change. Positions given to the insert and remove methods are used
 * unchecked, while header and cell give empty text when out of range.
 */
#include "csv/table.h"

#include <algorithm>


namespace vornalith::csv {

CsvTable::CsvTable(std::shared_ptr<const std::string> source, std::shared_ptr<const std::string> unescaped,
                   std::vector<std::string> owned, std::vector<CellRef> headers,
                   std::vector<std::vector<CellRef>> rows)
    : source_(std::move(source)),
      unescaped_(std::move(unescaped)),
      owned_(std::move(owned)),
      headers_(std::move(headers)),
      rows_(std::move(rows)) {
    // Counts from the member, since the parameter has been moved from. Three headers with rows of
    // 3 and 2 cells end with a cell_count_ of 8.
    width_ = headers_.size();
    cell_count_ = headers_.size();
    for (const auto& row : rows_) {
        note_length(row.size());
        cell_count_ += row.size();
    }
}

// A reference with kOwned set gives false even if kPlain is set too.
bool CsvTable::known_plain(CellRef ref) { return ref == 0 || (ref & (cell_ref::kOwned | cell_ref::kPlain)) == cell_ref::kPlain; }

std::string_view CsvTable::header(std::size_t index) const {
    return index < headers_.size() ? text_of(headers_[index]) : std::string_view();
}

std::string_view CsvTable::cell(std::size_t row, std::size_t col) const {
    if (row >= rows_.size() || col >= rows_[row].size()) return {};
    return text_of(rows_[row][col]);
}

// Empty text takes no slot. Slot numbers inside references stay valid because owned_ is not shrunk
// by an edit, only refilled.
CellRef CsvTable::store(std::string_view value) {
    if (value.empty()) return 0;
    std::uint32_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
        owned_[slot].assign(value);
    } else {
        slot = static_cast<std::uint32_t>(owned_.size());
        owned_.emplace_back(value);
    }
    return cell_ref::owned(slot);
}

// Call once per owned reference: a second call would list the slot twice, and two later cells
// would then share it.
void CsvTable::release(CellRef ref) {
    if (!cell_ref::is_owned(ref)) return;
    const std::uint32_t slot = cell_ref::slot(ref);
    // The swap gives up the old buffer, which clear() could keep allocated.
    std::string().swap(owned_[slot]);
    free_slots_.push_back(slot);
}

void CsvTable::write(std::vector<CellRef>& cells, std::size_t index, std::string_view value) {
    if (index >= cells.size()) {
        // Must come before the resize, which changes cells.size(). Writing index 4 of a 2-cell row
        // adds 3 to the count and fills the gap with 0.
        cell_count_ += index + 1 - cells.size();
        cells.resize(index + 1, 0);
        note_length(cells.size());
    }
    // Releasing first lets store take the same slot straight back for a non-empty value.
    release(cells[index]);
    cells[index] = store(value);
}

void CsvTable::set_header(std::size_t index, std::string_view value) { write(headers_, index, value); }

// The row must already exist; only its cells grow on demand.
void CsvTable::set_cell(std::size_t row, std::size_t col, std::string_view value) { write(rows_[row], col, value); }

void CsvTable::insert_rows(std::size_t pos, const CellRows& rows) {
    // Built aside so that the later rows shift once, not once per new row.
    std::vector<std::vector<CellRef>> fresh(rows.row_count());
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        fresh[r].reserve(rows.row_size(r));
        for (std::size_t c = 0; c < rows.row_size(r); ++c) fresh[r].push_back(store(rows.cell(r, c)));
        note_length(fresh[r].size());
        cell_count_ += fresh[r].size();
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos), std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
}

void CsvTable::remove_rows(std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
        // Released before the erase below, which would otherwise lose the slot numbers.
        for (CellRef ref : rows_[r]) release(ref);
        cell_count_ -= rows_[r].size();
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(begin), rows_.begin() + static_cast<std::ptrdiff_t>(end));
}

void CsvTable::insert_header_cells(std::size_t pos, const CellRows& names) {
    if (names.row_count() == 0) return;
    std::vector<CellRef> fresh;
    for (std::size_t c = 0; c < names.row_size(0); ++c) fresh.push_back(store(names.cell(0, c)));
    headers_.insert(headers_.begin() + static_cast<std::ptrdiff_t>(pos), fresh.begin(), fresh.end());
    cell_count_ += fresh.size();
    note_length(headers_.size());
}

void CsvTable::remove_header_cells(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) release(headers_[i]);
    headers_.erase(headers_.begin() + static_cast<std::ptrdiff_t>(begin), headers_.begin() + static_cast<std::ptrdiff_t>(end));
    cell_count_ -= end - begin;
}

void CsvTable::insert_row_cells(std::size_t row, std::size_t pos, const CellRows& cells, std::size_t list) {
    auto& target = rows_[row];
    const std::size_t count = cells.row_size(list);
    // Opens the gap with empty cells. The reference stays valid through the loop because store
    // changes owned_, not rows_.
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(pos), count, 0);
    for (std::size_t c = 0; c < count; ++c) target[pos + c] = store(cells.cell(list, c));
    cell_count_ += count;
    note_length(target.size());
}

void CsvTable::remove_row_cells(std::size_t row, std::size_t begin, std::size_t end) {
    auto& target = rows_[row];
    for (std::size_t c = begin; c < end; ++c) release(target[c]);
    target.erase(target.begin() + static_cast<std::ptrdiff_t>(begin), target.begin() + static_cast<std::ptrdiff_t>(end));
    cell_count_ -= end - begin;
}

// New rows hold no cells, so cell_count_ stays as it is; they read as empty until a write grows
// them.
void CsvTable::append_empty_rows(std::size_t count) { rows_.resize(rows_.size() + count); }

}  // namespace vornalith::csv

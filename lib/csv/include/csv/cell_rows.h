// Cell texts in rows, stored flat in one buffer. Edits keep what they remove or insert in this form,
// so that a history entry of a million cells costs its bytes and two offsets per cell, not a string
// object per cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::csv {

class CellRows {
public:
    // Starts a new, empty row; `add` appends cells to the last row started.
    void start_row() { row_ends_.push_back(cell_ends_.size()); }
    void add(std::string_view cell) {
        bytes_.append(cell);
        cell_ends_.push_back(bytes_.size());
        ++row_ends_.back();
    }

    std::size_t row_count() const { return row_ends_.size(); }
    std::size_t row_size(std::size_t row) const { return row_ends_[row] - row_begin(row); }
    std::size_t cell_count() const { return cell_ends_.size(); }
    std::string_view cell(std::size_t row, std::size_t col) const {
        const std::size_t i = row_begin(row) + col;
        const std::size_t begin = i == 0 ? 0 : cell_ends_[i - 1];
        return std::string_view(bytes_).substr(begin, cell_ends_[i] - begin);
    }
    // The cell in `row`, or "" when the row or the cell is missing.
    std::string_view cell_or_empty(std::size_t row, std::size_t col) const {
        return row < row_count() && col < row_size(row) ? cell(row, col) : std::string_view();
    }
    bool any_non_empty() const { return !bytes_.empty(); }
    std::size_t memory() const {
        return bytes_.capacity() + (cell_ends_.capacity() + row_ends_.capacity()) * sizeof(std::uint64_t);
    }

private:
    std::size_t row_begin(std::size_t row) const { return row == 0 ? 0 : row_ends_[row - 1]; }

    std::string bytes_;
    std::vector<std::uint64_t> cell_ends_;  // end offset in bytes_ of every cell
    std::vector<std::uint64_t> row_ends_;   // end index in cell_ends_ of every row
};

}  // namespace vornalith::csv

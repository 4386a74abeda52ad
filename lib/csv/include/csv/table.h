// The table of a CSV session: a header row and data rows of any length. A cell is one 64-bit
// reference: a slice of the parsed text, a slice of the buffer that holds unescaped quoted fields, or
// a slot holding a text that an edit wrote. Parsing therefore allocates once per row, not per field,
// and the parsed text is shared with the session's text cache instead of being copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv/cell_ref.h"
#include "csv/cell_rows.h"

namespace vornalith::csv {

// Eight bytes of table per cell: a hundred million cells is 800 MB before any text.
inline constexpr std::size_t kCsvMaxCells = 100'000'000;
inline constexpr std::string_view kCsvTooManyCellsMessage =
    "The CSV table is too large: a table holds at most 100,000,000 cells.";

// A parse that was cancelled, or a table or an edit over the cell limit; what() is the message.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CsvTable {
public:
    CsvTable() = default;
    // The parser's result: cells refer to `source` and `unescaped` (see cell_ref.h).
    CsvTable(std::shared_ptr<const std::string> source, std::shared_ptr<const std::string> unescaped,
             std::vector<std::string> owned, std::vector<CellRef> headers,
             std::vector<std::vector<CellRef>> rows);

    std::size_t row_count() const { return rows_.size(); }
    std::size_t header_count() const { return headers_.size(); }
    std::size_t row_length(std::size_t row) const { return rows_[row].size(); }
    // At least the length of the longest record, header included.
    std::size_t width() const { return width_; }
    std::size_t cell_count() const { return cell_count_; }

    // "" when the header entry or the cell does not exist.
    std::string_view header(std::size_t index) const;
    std::string_view cell(std::size_t row, std::size_t col) const;
    std::string_view text_of(CellRef ref) const;  // inline below: the writer calls it for every cell
    // Whether the cell is known to need no quotes when written (an unquoted field of the parsed text).
    static bool known_plain(CellRef ref);
    std::span<const CellRef> header_refs() const { return headers_; }
    std::span<const CellRef> row_refs(std::size_t row) const { return rows_[row]; }

    // Edits. Rows named here exist; callers check and clamp indexes first.
    void set_header(std::size_t index, std::string_view value);  // pads the header row
    void set_cell(std::size_t row, std::size_t col, std::string_view value);  // pads the row
    void insert_rows(std::size_t pos, const CellRows& rows);
    void remove_rows(std::size_t begin, std::size_t end);  // [begin, end)
    void insert_header_cells(std::size_t pos, const CellRows& names);  // the first row of `names`
    void remove_header_cells(std::size_t begin, std::size_t end);
    void insert_row_cells(std::size_t row, std::size_t pos, const CellRows& cells, std::size_t list);
    void remove_row_cells(std::size_t row, std::size_t begin, std::size_t end);
    void append_empty_rows(std::size_t count);

private:
    // Pads `cells` up to `index` with empty cells and writes the value there.
    void write(std::vector<CellRef>& cells, std::size_t index, std::string_view value);
    CellRef store(std::string_view value);
    void release(CellRef ref);
    void note_length(std::size_t length) {
        if (length > width_) width_ = length;
    }

    std::shared_ptr<const std::string> source_;
    std::shared_ptr<const std::string> unescaped_;
    std::vector<std::string> owned_;
    std::vector<std::uint32_t> free_slots_;
    std::vector<CellRef> headers_;
    std::vector<std::vector<CellRef>> rows_;
    std::size_t width_ = 0;
    std::size_t cell_count_ = 0;
};

inline std::string_view CsvTable::text_of(CellRef ref) const {
    if (cell_ref::is_owned(ref)) return owned_[cell_ref::slot(ref)];
    if (ref == 0) return {};
    const std::string& buffer = (ref & cell_ref::kUnescaped) ? *unescaped_ : *source_;
    return std::string_view(buffer.data() + cell_ref::offset(ref), cell_ref::length(ref));
}

}  // namespace vornalith::csv

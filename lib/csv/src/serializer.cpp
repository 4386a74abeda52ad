#include "csv/serializer.h"

#include "csv/parser.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vornalith::csv {

namespace {

class Writer {
public:
    Writer(const CsvTable& table, char delimiter) : table_(table), delimiter_(delimiter) {
        cell_special_.fill(false);
        cell_special_[static_cast<unsigned char>(delimiter)] = true;
        cell_special_['"'] = cell_special_['\r'] = cell_special_['\n'] = true;
        // The header line decides the delimiter when the text is read again: a header cell holding
        // another candidate is quoted so that it cannot outvote the real delimiter.
        header_special_ = cell_special_;
        for (char c : kCsvDelimiterCandidates) header_special_[static_cast<unsigned char>(c)] = true;
    }

    std::string write() {
        // The unquoted size is exact for most tables; quoting grows the buffer when needed.
        std::size_t estimate = record_size(table_.header_refs());
        for (std::size_t r = 0; r < table_.row_count(); ++r) estimate += record_size(table_.row_refs(r));
        out_.resize(estimate);
        special_ = &header_special_;
        write_record(table_.header_refs());
        special_ = &cell_special_;
        for (std::size_t r = 0; r < table_.row_count(); ++r) write_record(table_.row_refs(r));
        if (size_ > 0 && out_[size_ - 1] == '\n') --size_;
        out_.resize(size_);
        return std::move(out_);
    }

private:
    std::size_t record_size(std::span<const CellRef> cells) const {
        std::size_t size = cells.size() + 2;
        for (CellRef ref : cells) size += table_.text_of(ref).size();
        return size;
    }

    void reserve(std::size_t more) {
        if (size_ + more > out_.size()) out_.resize(std::max(out_.size() * 2, size_ + more));
    }

    void put(std::string_view s) {
        reserve(s.size());
        std::memcpy(out_.data() + size_, s.data(), s.size());
        size_ += s.size();
    }

    bool needs_quotes(CellRef ref, std::string_view s) const {
        if (special_ == &cell_special_ && CsvTable::known_plain(ref)) return false;
        for (char c : s)
            if ((*special_)[static_cast<unsigned char>(c)]) return true;
        return false;
    }

    void write_record(std::span<const CellRef> cells) {
        if (cells.empty() || (cells.size() == 1 && table_.text_of(cells[0]).empty())) {
            put("\"\"\n");
            return;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) put(std::string_view(&delimiter_, 1));
            const std::string_view s = table_.text_of(cells[i]);
            if (!needs_quotes(cells[i], s)) {
                put(s);
                continue;
            }
            reserve(s.size() * 2 + 2);
            char* w = out_.data() + size_;
            *w++ = '"';
            for (char c : s) {
                *w++ = c;
                if (c == '"') *w++ = '"';
            }
            *w++ = '"';
            size_ = static_cast<std::size_t>(w - out_.data());
        }
        put("\n");
    }

    const CsvTable& table_;
    char delimiter_;
    std::array<bool, 256> cell_special_;
    std::array<bool, 256> header_special_;
    const std::array<bool, 256>* special_ = &cell_special_;
    std::string out_;
    std::size_t size_ = 0;
};

}  // namespace

std::string serialize_csv(const CsvTable& table, char delimiter) { return Writer(table, delimiter).write(); }

}  // namespace vornalith::csv

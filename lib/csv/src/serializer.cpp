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
        // The whole-text trim of the reader would eat white space at the very start or end of the
        // text: such a first or last cell is quoted.
        const std::size_t n = table_.row_count();
        const auto last_record = n > 0 ? table_.row_refs(n - 1) : table_.header_refs();
        guarded_first_ = table_.header_refs().empty() ? nullptr : &table_.header_refs().front();
        guarded_last_ = last_record.empty() ? nullptr : &last_record.back();
        special_ = &header_special_;
        write_record(table_.header_refs());
        special_ = &cell_special_;
        for (std::size_t r = 0; r < n; ++r) write_record(table_.row_refs(r));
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
        if (s.empty()) return;  // an empty view may carry no pointer at all
        reserve(s.size());
        std::memcpy(out_.data() + size_, s.data(), s.size());
        size_ += s.size();
    }

    bool needs_quotes(const CellRef& ref, std::string_view s) const {
        if (!s.empty() && (&ref == guarded_first_ || &ref == guarded_last_)) {
            const std::string_view kept = trim_csv_text(s);
            if (kept.size() != s.size() && (kept.empty() || (&ref == guarded_first_ && kept.data() != s.data()) ||
                                            (&ref == guarded_last_ && kept.data() + kept.size() != s.data() + s.size())))
                return true;
        }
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
    const CellRef* guarded_first_ = nullptr;
    const CellRef* guarded_last_ = nullptr;
    std::string out_;
    std::size_t size_ = 0;
};

}  // namespace

std::string serialize_csv(const CsvTable& table, char delimiter) { return Writer(table, delimiter).write(); }

}  // namespace vornalith::csv

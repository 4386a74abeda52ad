#include "csv/serializer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "csv/parser.h"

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
        // A header of one cell names no delimiter: the text reads back with commas, so a comma in
        // any cell must be quoted.
        if (table.header_count() < 2 && delimiter != ',') {
            cell_special_[','] = true;
            trust_plain_ = false;  // the reader marked its fields plain for its own delimiter
        }
    }

    // The whole text; `starts`, when given, gets the offset of every record and, last, the text's
    // size plus one (where a record after the last would start).
    std::string write(std::size_t size_hint, std::vector<std::size_t>* starts) {
        // The last text's length, with room for a few edits; the buffer grows by half when short.
        out_.resize(size_hint + size_hint / 64 + 256);
        const std::size_t count = table_.row_count() + 1;
        if (starts) {
            starts->clear();
            starts->reserve(count + 1);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (starts) starts->push_back(size_);
            write_record(i);
        }
        if (starts) starts->push_back(size_);
        return finish();
    }

    // One record with its line end (0: the header, r + 1: data row r).
    std::string record(std::size_t index) {
        out_.resize(256);
        write_record(index);
        out_.resize(size_);
        return std::move(out_);
    }

private:
    std::string finish() {
        if (size_ > 0 && out_[size_ - 1] == '\n') --size_;
        out_.resize(size_);
        return std::move(out_);
    }

    void write_record(std::size_t index) {
        // The whole-text trim of the reader would eat white space at the very start or end of the
        // text: such a first or last cell is quoted.
        const std::size_t n = table_.row_count();
        const auto last_record = n > 0 ? table_.row_refs(n - 1) : table_.header_refs();
        guarded_first_ = table_.header_refs().empty() ? nullptr : &table_.header_refs().front();
        guarded_last_ = last_record.empty() ? nullptr : &last_record.back();
        special_ = index == 0 ? &header_special_ : &cell_special_;
        write_cells(index == 0 ? table_.header_refs() : table_.row_refs(index - 1));
    }

    // Room for `more` bytes at the write position; the buffer grows by half when short.
    void reserve(std::size_t more) {
        if (size_ + more > out_.size()) out_.resize(std::max(out_.size() + out_.size() / 2, size_ + more));
    }

    // Most cells are a few bytes: fixed-size copies that overlap beat a call to memcpy.
    void put(std::string_view s) {
        char* w = out_.data() + size_;
        const char* r = s.data();
        const std::size_t n = s.size();
        if (n >= 8 && n <= 16) {
            std::memcpy(w, r, 8);
            std::memcpy(w + n - 8, r + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(w, r, 4);
            std::memcpy(w + n - 4, r + n - 4, 4);
        } else if (n > 0 && n < 4) {
            w[0] = r[0];
            w[n / 2] = r[n / 2];
            w[n - 1] = r[n - 1];
        } else if (n > 16) {
            std::memcpy(w, r, n);
        }
        size_ += n;
    }
    void put(char c) { out_[size_++] = c; }

    bool needs_quotes(const CellRef& ref, std::string_view s) const {
        if (!s.empty() && (&ref == guarded_first_ || &ref == guarded_last_)) {
            const std::string_view kept = trim_csv_text(s);
            if (kept.size() != s.size() && (kept.empty() || (&ref == guarded_first_ && kept.data() != s.data()) ||
                                            (&ref == guarded_last_ && kept.data() + kept.size() != s.data() + s.size())))
                return true;
        }
        if (special_ == &cell_special_ && trust_plain_ && CsvTable::known_plain(ref)) return false;
        for (char c : s)
            if ((*special_)[static_cast<unsigned char>(c)]) return true;
        return false;
    }

    void write_cells(std::span<const CellRef> cells) {
        if (cells.empty() || (cells.size() == 1 && table_.text_of(cells[0]).empty())) {
            reserve(3);
            put("\"\"\n");
            return;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string_view s = table_.text_of(cells[i]);
            reserve(2 * s.size() + 4);  // a delimiter, quotes, every quote doubled, the line end
            if (i > 0) put(delimiter_);
            if (!needs_quotes(cells[i], s)) {
                put(s);
                continue;
            }
            put('"');
            for (std::string_view rest = s; !rest.empty();) {
                const std::size_t quote = rest.find('"');
                if (quote == std::string_view::npos) {
                    put(rest);
                    break;
                }
                put(rest.substr(0, quote + 1));
                put('"');
                rest.remove_prefix(quote + 1);
            }
            put('"');
        }
        put('\n');
    }

    const CsvTable& table_;
    char delimiter_;
    std::array<bool, 256> cell_special_;
    std::array<bool, 256> header_special_;
    const std::array<bool, 256>* special_ = &cell_special_;
    bool trust_plain_ = true;
    const CellRef* guarded_first_ = nullptr;
    const CellRef* guarded_last_ = nullptr;
    std::string out_;
    std::size_t size_ = 0;
};

}  // namespace

std::string serialize_csv(const CsvTable& table, char delimiter, std::size_t size_hint,
                          std::vector<std::size_t>* record_starts) {
    return Writer(table, delimiter).write(size_hint, record_starts);
}

std::string serialize_csv_record(const CsvTable& table, char delimiter, std::size_t index) {
    return Writer(table, delimiter).record(index);
}

}  // namespace vornalith::csv

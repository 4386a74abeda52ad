#include "csv/parser.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "csv/cell_ref.h"
#include "white_space.h"

namespace vornalith::csv {

namespace {

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Byte classes of the reader; everything else is field text.
enum ByteClass : unsigned char { kText = 0, kDelimiter, kLineEnd, kQuote };

struct Reader {
    Reader(std::string_view trimmed, char delimiter, const char* base)
        : p(trimmed.data()), end(p + trimmed.size()), base(base)
#if defined(__SSE2__)
          , delimiter_bytes(_mm_set1_epi8(delimiter))
#endif
    {
        classes.fill(kText);
        classes[static_cast<unsigned char>(delimiter)] = kDelimiter;
        classes['\r'] = kLineEnd;
        classes['\n'] = kLineEnd;
        classes['"'] = kQuote;
    }

    CellRef source_view(const char* begin, const char* stop, bool plain) {
        const auto offset = static_cast<std::uint64_t>(begin - base);
        const auto length = static_cast<std::uint64_t>(stop - begin);
        if (!cell_ref::fits_view(offset, length)) return own(std::string_view(begin, length));
        return cell_ref::view(offset, length, plain ? cell_ref::kPlain : 0);
    }

    CellRef own(std::string_view text) {
        owned.emplace_back(text);
        return cell_ref::owned(static_cast<std::uint32_t>(owned.size() - 1));
    }

    // A field that opens with a quote: runs to the matching quote ("" inside is one quote), or to
    // the end of the text when the quote is never closed. Text after the closing quote up to the next
    // delimiter or line end belongs to the field as it stands.
    CellRef quoted_field() {
        const char* begin = ++p;
        const char* piece = begin;  // the text not yet copied, once a doubled quote started unescaping
        std::size_t start = std::string::npos;
        const char* close = end;
        for (;;) {
            const char* quote = next_quote(p);
            if (quote == end) {
                p = end;
                break;
            }
            if (quote + 1 < end && quote[1] == '"') {  // "" stands for one quote
                if (start == std::string::npos) start = unescaped.size();
                unescaped.append(piece, quote + 1);
                piece = p = quote + 2;
                continue;
            }
            close = quote;
            p = quote + 1;
            break;
        }
        const char* tail = p;
        while (p < end && classes[static_cast<unsigned char>(*p)] != kDelimiter &&
               classes[static_cast<unsigned char>(*p)] != kLineEnd)
            ++p;
        if (start == std::string::npos && tail == p) return source_view(begin, close, false);

        if (start == std::string::npos) start = unescaped.size();
        unescaped.append(piece, close);
        unescaped.append(tail, p);
        const std::size_t length = unescaped.size() - start;
        if (!cell_ref::fits_view(start, length)) {
            CellRef ref = own(std::string_view(unescaped).substr(start));
            unescaped.resize(start);
            return ref;
        }
        return cell_ref::view(start, length, cell_ref::kUnescaped);
    }

    // The next quote at or after `from`, or `end`.
    const char* next_quote(const char* from) const {
#if defined(__SSE2__)
        const __m128i quotes = _mm_set1_epi8('"');
        while (end - from >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quotes))) return from + __builtin_ctz(static_cast<unsigned>(mask));
            from += 16;
        }
#endif
        const void* quote = std::memchr(from, '"', static_cast<std::size_t>(end - from));
        return quote ? static_cast<const char*>(quote) : end;
    }

    // The next delimiter, line end or quote at or after `from`, or `end`.
    const char* next_special(const char* from) const {
#if defined(__SSE2__)
        while (end - from >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, delimiter_bytes), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                              _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
            if (const int mask = _mm_movemask_epi8(hits)) return from + __builtin_ctz(static_cast<unsigned>(mask));
            from += 16;
        }
#endif
        while (from < end && classes[static_cast<unsigned char>(*from)] == kText) ++from;
        return from;
    }

    // A field without an opening quote; a quote inside it is text.
    CellRef plain_field() {
        const char* begin = p;
        bool quote = false;
        for (p = next_special(p); p < end && *p == '"'; p = next_special(p + 1)) quote = true;
        return source_view(begin, p, !quote);
    }

    // Reads one record into `fields`; answers whether it counts as a record: any field holds more
    // than white space, or it is the lone "" that the writer puts for a row of one empty cell. With
    // `keep_blank`, every record but an empty line counts.
    bool record(bool keep_blank) {
        fields.clear();
        const char* const record_begin = p;
        bool blank = true;
        bool lone_quoted = false;
        for (;;) {
            const char* field_begin = p;
            const bool quoted = p < end && *p == '"';
            const CellRef ref = quoted ? quoted_field() : plain_field();
            fields.push_back(ref);
            if (fields.size() == 1) lone_quoted = quoted && ref == 0;
            if (blank && p != field_begin)
                blank = is_blank_field(ref == 0 ? std::string_view() : text_of(ref));
            const bool last = p >= end || *p == '\r' || *p == '\n';
            const bool empty_line = last && p == record_begin;
            if (last && p < end && *p++ == '\r' && p < end && *p == '\n') ++p;
            if (last) return keep_blank ? !empty_line : !blank || (lone_quoted && fields.size() == 1);
            ++p;  // the delimiter; a field follows, empty at the end of the line
        }
    }

    std::string_view text_of(CellRef ref) const {
        if (cell_ref::is_owned(ref)) return owned[cell_ref::slot(ref)];
        const char* buffer = (ref & cell_ref::kUnescaped) ? unescaped.data() : base;
        return std::string_view(buffer + cell_ref::offset(ref), cell_ref::length(ref));
    }

    const char* p;
    const char* end;
    const char* base;
    std::array<unsigned char, 256> classes;
#if defined(__SSE2__)
    __m128i delimiter_bytes;
#endif
    std::string unescaped;
    std::vector<std::string> owned;
    std::vector<CellRef> fields;
};

// After the first rows, the row list and the unescaped buffer are sized for the whole text at the
// same rate, so that a big text is not copied and faulted in again at every doubling.
constexpr std::size_t kSampleRows = 4096;

void reserve_from_sample(Reader& reader, std::string_view trimmed, std::vector<std::vector<CellRef>>& rows) {
    const auto read = static_cast<double>(reader.p - trimmed.data());
    const double scale = static_cast<double>(trimmed.size()) / read * 1.05;
    rows.reserve(static_cast<std::size_t>(static_cast<double>(rows.size()) * scale) + 16);
    reader.unescaped.reserve(static_cast<std::size_t>(static_cast<double>(reader.unescaped.size()) * scale) + 64);
}

void check_cancel(const CsvParseControl& control) {
    if (control.cancel && control.cancel->load(std::memory_order_relaxed))
        throw CsvError(std::string(kCsvCancelledMessage));
}

}  // namespace

std::string_view trim_csv_text(std::string_view text) {
    // A byte-order mark is not part of the first header.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const unsigned char* begin = bytes(text);
    const unsigned char* end = begin + text.size();
    for (std::size_t n; begin < end && *begin != '\t' && (n = space_at(begin, end)) != 0;) begin += n;
    for (std::size_t n; end > begin && end[-1] != '\t' && (n = space_before(begin, end)) != 0;) end -= n;
    return text.substr(static_cast<std::size_t>(begin - bytes(text)), static_cast<std::size_t>(end - begin));
}

bool is_blank_field(std::string_view field) {
    const unsigned char* p = bytes(field);
    const unsigned char* end = p + field.size();
    while (p < end) {
        const std::size_t n = space_at(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

char detect_csv_delimiter(std::string_view first_line) {
    std::array<std::size_t, kCsvDelimiterCandidates.size()> counts{};
    bool in_quotes = false;
    for (char c : first_line) {
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes) {
            const std::size_t i = kCsvDelimiterCandidates.find(c);
            if (i != std::string_view::npos) ++counts[i];
        }
    }
    std::size_t best = counts.size();
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] != 0 && (best == counts.size() || counts[i] >= counts[best])) best = i;
    return best == counts.size() ? ',' : kCsvDelimiterCandidates[best];
}

ParsedCsv parse_csv(std::string text, const CsvParseControl& control) {
    auto source = std::make_shared<const std::string>(std::move(text));
    const std::string_view trimmed = trim_csv_text(*source);
    ParsedCsv parsed;
    parsed.text = source;
    if (is_blank_field(trimmed)) {  // nothing but TABs may be left
        parsed.table = CsvTable(source, std::make_shared<const std::string>(), {}, {}, {});
        return parsed;
    }

    std::string_view first_line = trimmed.substr(0, trimmed.find('\n'));
    if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
    parsed.delimiter = detect_csv_delimiter(first_line);

    Reader reader(trimmed, parsed.delimiter, source->data());
    std::vector<CellRef> headers;
    bool have_header = false;
    std::vector<std::vector<CellRef>> rows;
    std::size_t cells = 0;
    check_cancel(control);
    while (reader.p < reader.end) {
        const bool filled = reader.record(control.keep_blank_records);
        if (filled) {
            cells += reader.fields.size();
            if (cells > kCsvMaxCells) throw CsvError(std::string(kCsvTooManyCellsMessage));
            if (!have_header) {
                headers = reader.fields;
                have_header = true;
            } else {
                rows.emplace_back(reader.fields);
                if (rows.size() == kSampleRows) reserve_from_sample(reader, trimmed, rows);
                if (control.on_progress && rows.size() % kCsvProgressInterval == 0) control.on_progress(rows.size());
            }
        }
        check_cancel(control);
    }
    parsed.table = CsvTable(source, std::make_shared<const std::string>(std::move(reader.unescaped)),
                            std::move(reader.owned), std::move(headers), std::move(rows));
    return parsed;
}

}  // namespace vornalith::csv

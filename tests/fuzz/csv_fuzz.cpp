// libFuzzer target: any bytes as CSV text. What the writer produces must read back as the same table
// where the reading rules allow it, and its second writing must be a fixed point. Bytes after the first NUL
// drive a few edits, which undo and redo must take back and replay exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "csv/serializer.h"
#include "csv/session.h"

namespace {

using namespace vornalith::csv;

using Record = std::vector<std::string>;

std::vector<Record> records(const CsvTable& table) {
    std::vector<Record> out(1);
    for (std::size_t i = 0; i < table.header_count(); ++i) out[0].emplace_back(table.header(i));
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        auto& row = out.emplace_back();
        for (std::size_t c = 0; c < table.row_length(r); ++c) row.emplace_back(table.cell(r, c));
    }
    return out;
}

// Tables the reading rules give back unchanged: no record that reads as blank.
bool reads_back_unchanged(const std::vector<Record>& table) {
    for (const Record& record : table) {
        bool blank = true;
        for (const std::string& cell : record) blank = blank && is_blank_field(cell);
        if (blank && !(record.size() == 1 && record[0].empty())) return false;
    }
    return true;
}

// A table of one column reads back the same whatever delimiter its text is read with.
bool one_column(const std::vector<Record>& table) {
    for (const Record& record : table)
        if (record.size() > 1) return false;
    return true;
}

void fail(int line) {
    std::fprintf(stderr, "csv_fuzz: check on line %d failed\n", line);
    std::abort();
}
#define CHECK(ok) ((ok) ? void() : fail(__LINE__))

CsvMutationRequest request_from(std::string_view& ops) {
    auto next = [&]() -> std::uint64_t {
        if (ops.empty()) return 0;
        const auto b = static_cast<unsigned char>(ops.front());
        ops.remove_prefix(1);
        return b;
    };
    CsvMutationRequest q;
    q.kind = static_cast<CsvMutationKind>(next() % 10);
    q.row_index = q.start_row = q.start = q.index = next() % 8;
    q.col_index = q.start_col = next() % 8;
    q.end_row = q.end = q.start + next() % 4;
    q.end_col = q.start_col + next() % 4;
    q.direction = next() % 2 == 0 ? -1 : 1;
    q.new_value = std::string(next() % 3, "x,\"\n"[next() % 4]);
    return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);

    CsvSession session = CsvSession::parse(std::string(text), {});
    const std::string written = serialize_csv(session.table(), session.delimiter());
    const CsvSession again = CsvSession::parse(written, {});
    const std::string rewritten = serialize_csv(again.table(), again.delimiter());
    if (session.table().header_count() == 0) {
        CHECK(written == "\"\"");
    } else if ((again.delimiter() == session.delimiter() || one_column(records(session.table()))) &&
               reads_back_unchanged(records(session.table()))) {
        CHECK(records(again.table()) == records(session.table()));
        if (again.delimiter() == session.delimiter()) CHECK(rewritten == written);
    }
    // Whatever the trim took, the writer's own text is a fixed point from the second round on, as
    // long as its header line names the same delimiter (a one-column header names none).
    const CsvSession third = CsvSession::parse(rewritten, {});
    if (again.delimiter() == session.delimiter()) CHECK(serialize_csv(third.table(), third.delimiter()) == rewritten);

    if (nul == std::string_view::npos) return 0;
    std::string_view ops = input.substr(nul + 1);
    std::size_t applied = 0;
    for (int i = 0; i < 16 && !ops.empty(); ++i) {
        // Odd steps mirror the text, so that cell edits rewrite their record in the mirror.
        const auto result = session.mutate(request_from(ops), i % 2 ? std::optional<std::string>("input") : std::nullopt);
        if (!result.applied) continue;
        ++applied;
        if (result.mirror_text) CHECK(*result.mirror_text == serialize_csv(session.table(), session.delimiter()));
    }
    const std::string edited = *session.text();
    for (std::size_t i = 0; i < applied; ++i) {
        const auto undone = session.undo();
        CHECK(undone.applied);
        if (undone.mirror_text) CHECK(*undone.mirror_text == serialize_csv(session.table(), session.delimiter()));
    }
    CHECK(!session.undo().applied);
    for (std::size_t i = 0; i < applied; ++i) CHECK(session.redo().applied);
    CHECK(*session.text() == edited);
    return 0;
}

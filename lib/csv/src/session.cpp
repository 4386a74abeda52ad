/*
 * Keeps a parsed table, its text, a version number and the undo history in step through edits.
 * Changes, undos and redos check the cell limit and then go through apply, which runs the
 * operations and raises the version. The text carries the version it was written for, which tells
 * apply whether patching the changed records is enough or the whole text must be written. Tables
 * too big for a live mirror drop their text on a change, and text() rebuilds it on demand.
 */
#include "csv/session.h"

#include <algorithm>

#include "csv/serializer.h"

namespace vornalith::csv {

CsvSession CsvSession::parse(std::string text, const CsvParseControl& control) {
    ParsedCsv parsed = parse_csv(std::move(text), control);
    CsvSession session;
    // Computed before the table and text are moved out below. A table without cells gets the
    // mirror however long its text is, and growth in apply does not revisit the choice.
    session.live_mirror_enabled_ = parsed.table.cell_count() == 0 ||
                                   (parsed.table.row_count() <= kCsvLiveMirrorMaxRows && parsed.text->size() <= kCsvLiveMirrorMaxBytes);
    session.table_ = std::move(parsed.table);
    session.delimiter_ = parsed.delimiter;
    session.text_ = std::move(parsed.text);
    session.text_size_ = session.text_->size();
    return session;
}

CsvSnapshot CsvSession::snapshot() const {
    CsvSnapshot s;
    s.headers.reserve(table_.header_count());
    for (std::size_t i = 0; i < table_.header_count(); ++i) s.headers.emplace_back(table_.header(i));
    s.row_count = table_.row_count();
    s.delimiter = delimiter_;
    s.version = version_;
    s.live_mirror_enabled = live_mirror_enabled_;
    return s;
}

// `end` is inclusive and both bounds are clipped: with 10 rows, 8 to 20 gives rows 8 and 9, and a
// start of 12 gives an empty page starting at 10.
CsvRowsPage CsvSession::rows(std::uint64_t start, std::uint64_t end) const {
    const std::size_t n = table_.row_count();
    CsvRowsPage page;
    page.start = static_cast<std::size_t>(std::min<std::uint64_t>(start, n));
    page.version = version_;
    // Comparing first keeps the + 1 from wrapping at the largest 64-bit `end`.
    const std::size_t stop = end >= n ? n : static_cast<std::size_t>(end) + 1;
    if (start < stop) {
        page.rows.reserve(stop - page.start);
        for (std::size_t r = page.start; r < stop; ++r) {
            auto& row = page.rows.emplace_back();
            row.reserve(table_.row_length(r));
            for (CellRef ref : table_.row_refs(r)) row.emplace_back(table_.text_of(ref));
        }
    }
    return page;
}

std::string CsvSession::cell(std::int64_t row, std::uint64_t col) const {
    if (row == -1) return std::string(table_.header(col));
    if (row < 0) return {};
    return std::string(table_.cell(static_cast<std::uint64_t>(row), col));
}

CsvMutationResult CsvSession::unchanged() const {
    CsvMutationResult result;
    result.snapshot = snapshot();
    return result;
}

namespace {

void check_growth(const CsvTable& table, const CsvEditEntry& ops) {
    std::size_t growth = 0;
    for (const CsvEditOp& op : ops) growth += csv_op_growth(table, op);
    if (growth > kCsvMaxCells || table.cell_count() + growth > kCsvMaxCells)
        throw CsvError(std::string(kCsvTooManyCellsMessage));
}

}  // namespace

CsvMutationResult CsvSession::apply(const CsvEditEntry& ops, const std::optional<std::string>& user_event) {
    // Taken before the version is raised, since afterwards the text would look stale in every
    // case.
    const bool text_current = text_ && text_version_ == version_ && starts_current_;
    // The header's width decides how other records are quoted (see the writer): a change of it
    // writes the whole text.
    const std::size_t header_width = table_.header_count();
    for (const CsvEditOp& op : ops) apply_csv_op(table_, op);
    ++version_;
    starts_current_ = starts_current_ && text_current;
    CsvMutationResult result;
    if (!live_mirror_enabled_) {
        // Big tables keep no text between changes; it is written again when asked for.
        text_.reset();
        text_version_ = kCsvNoTextVersion;
    } else if (user_event) {
        // Without a user event the text stays behind the version, so the next mirrored edit or
        // text() writes it whole.
        if (!(text_current && table_.header_count() == header_width && patch_text(ops))) write_text();
        result.mirror_text = text_;
        result.mirror_user_event = *user_event;
    }
    result.snapshot = snapshot();
    result.applied = true;
    return result;
}

CsvMutationResult CsvSession::mutate(const CsvMutationRequest& request, const std::optional<std::string>& user_event) {
    CsvEditEntry ops = plan_csv_mutation(table_, request);
    if (ops.empty()) return unchanged();
    // Throws before the table or history is touched, so a refused edit changes neither.
    check_growth(table_, ops);
    CsvMutationResult result = apply(ops, user_event);

    for (std::size_t bytes : redo_bytes_) history_bytes_ -= bytes;
    redo_.clear();
    redo_bytes_.clear();
    undo_bytes_.push_back(csv_entry_memory(ops));
    history_bytes_ += undo_bytes_.back();
    undo_.push_back(std::move(ops));
    trim_history();
    return result;
}

// Drops the oldest entries first; a new entry that alone exceeds the byte limit goes too, leaving
// nothing to undo.
void CsvSession::trim_history() {
    while (!undo_.empty() && (undo_.size() + redo_.size() > kCsvUndoLimit || history_bytes_ > kCsvHistoryByteLimit)) {
        history_bytes_ -= undo_bytes_.front();
        undo_bytes_.pop_front();
        undo_.pop_front();
    }
}

CsvMutationResult CsvSession::undo() {
    if (undo_.empty()) return unchanged();
    const CsvEditEntry inverse = invert_csv_entry(undo_.back());
    check_growth(table_, inverse);
    // The entry and its byte count change stacks together, so history_bytes_ stays the same.
    redo_.push_back(std::move(undo_.back()));
    redo_bytes_.push_back(undo_bytes_.back());
    undo_.pop_back();
    undo_bytes_.pop_back();
    return apply(inverse, std::string("undo.table"));
}

CsvMutationResult CsvSession::redo() {
    if (redo_.empty()) return unchanged();
    check_growth(table_, redo_.back());
    undo_.push_back(std::move(redo_.back()));
    undo_bytes_.push_back(redo_bytes_.back());
    redo_.pop_back();
    redo_bytes_.pop_back();
    return apply(undo_.back(), std::string("redo.table"));
}

void CsvSession::write_text() {
    // Only a live mirror edits the text in place later; a big table need not keep the offsets.
    text_ = std::make_shared<const std::string>(
        serialize_csv(table_, delimiter_, text_size_, live_mirror_enabled_ ? &record_starts_ : nullptr));
    starts_current_ = live_mirror_enabled_;
    text_size_ = text_->size();
    text_version_ = version_;
}

// Expects the operations to be applied to the table already, while text_ and record_starts_ still
// describe the state before them. It returns false before changing any member, so the caller can
// fall back to write_text.
bool CsvSession::patch_text(const CsvEditEntry& ops) {
    // Cell and header writes change only their own record; anything else is written whole.
    std::vector<std::size_t> records;
    for (const CsvEditOp& op : ops) {
        if (op.kind == CsvEditOp::Kind::SetHeader) {
            records.push_back(0);
        } else if (op.kind == CsvEditOp::Kind::SetCell && op.index < table_.row_count()) {
            records.push_back(op.index + 1);
        } else {
            return false;
        }
    }
    // Two edits in one row rewrite it once, and the copying below only moves forward through the
    // old text.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());

    const std::string& old = *text_;
    // One start per record plus a closing entry: a header and two rows give 4 entries, so the last
    // record is 2.
    const std::size_t last = record_starts_.size() - 2;
    std::string text;
    text.reserve(old.size() + 256);
    std::size_t copied = 0;  // of `old`
    std::vector<std::size_t> starts = record_starts_;
    for (std::size_t index : records) {
        text.append(old, copied, record_starts_[index] - copied);
        std::string record = serialize_csv_record(table_, delimiter_, index);
        if (index == last) record.pop_back();  // the text never ends with a line break
        text += record;
        // The closing entry lies one past the text's size, and append throws for a position beyond
        // the end.
        copied = std::min(record_starts_[index + 1], old.size());
        // The last record counts its dropped line break, keeping the closing entry at size plus
        // one. With "a,b\n1,2" the starts are 0, 4, 8; changing 2 to 25 gives a record of 4 bytes,
        // so grown is 5 - 4 = 1 and the closing entry becomes 9 for a text of 8.
        const std::ptrdiff_t grown = static_cast<std::ptrdiff_t>(record.size() + (index == last ? 1 : 0)) -
                                     static_cast<std::ptrdiff_t>(record_starts_[index + 1] - record_starts_[index]);
        for (std::size_t i = index + 1; i < starts.size(); ++i)
            starts[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[i]) + grown);
    }
    text.append(old, copied, std::string::npos);
    record_starts_ = std::move(starts);
    text_ = std::make_shared<const std::string>(std::move(text));
    text_size_ = text_->size();
    text_version_ = version_;
    return true;
}

std::shared_ptr<const std::string> CsvSession::text() {
    if (text_version_ != version_ || !text_) write_text();
    return text_;
}

}  // namespace vornalith::csv

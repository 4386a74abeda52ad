// One window's table session: the parsed table, its edit history, its version and the cached CSV
// text. Not thread-safe; the owner serialises access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csv/edits.h"
#include "csv/parser.h"
#include "csv/table.h"

namespace vornalith::csv {

inline constexpr std::size_t kCsvUndoLimit = 200;
// What the undo and redo history together may hold; the oldest steps go first.
inline constexpr std::size_t kCsvHistoryByteLimit = std::size_t{64} << 20;
// A live mirror hands the whole text back after every edit, so it stops at a size as well as at a
// row count.
inline constexpr std::size_t kCsvLiveMirrorMaxBytes = std::size_t{32} << 20;
inline constexpr std::uint64_t kCsvNoTextVersion = ~std::uint64_t{0};

struct CsvSnapshot {
    std::vector<std::string> headers;
    std::size_t row_count = 0;
    char delimiter = ',';
    std::vector<std::string> errors;
    std::uint64_t version = 0;
    bool live_mirror_enabled = false;
};

struct CsvMutationResult {
    CsvSnapshot snapshot;
    bool applied = false;
    std::shared_ptr<const std::string> mirror_text;  // null: no mirror text
    std::optional<std::string> mirror_user_event;
};

struct CsvRowsPage {
    std::size_t start = 0;
    std::vector<std::vector<std::string>> rows;
    std::uint64_t version = 0;
};

class CsvSession {
public:
    // Throws CsvError when cancelled or over the cell limit.
    static CsvSession parse(std::string text, const CsvParseControl& control);

    CsvSnapshot snapshot() const;
    CsvRowsPage rows(std::uint64_t start, std::uint64_t end) const;
    // Row -1 is the header row; "" for a row or column that does not exist.
    std::string cell(std::int64_t row, std::uint64_t col) const;

    // Throws CsvError when the edit would take the table over the cell limit; nothing changes then.
    CsvMutationResult mutate(const CsvMutationRequest& request, const std::optional<std::string>& user_event);
    CsvMutationResult undo();
    CsvMutationResult redo();

    // The CSV text of the current table: the parsed text until the first change, else the table
    // written anew, cached until the next change.
    std::shared_ptr<const std::string> text();

    std::uint64_t version() const { return version_; }
    std::uint64_t text_version() const { return text_version_; }
    bool live_mirror_enabled() const { return live_mirror_enabled_; }
    char delimiter() const { return delimiter_; }
    const CsvTable& table() const { return table_; }
    std::size_t undo_depth() const { return undo_.size(); }
    std::size_t history_bytes() const { return history_bytes_; }

private:
    CsvSession() = default;
    CsvMutationResult unchanged() const;
    CsvMutationResult apply(const CsvEditEntry& ops, const std::optional<std::string>& user_event);
    void write_text();
    bool patch_text(const CsvEditEntry& ops);
    void trim_history();

    CsvTable table_;
    char delimiter_ = ',';
    std::shared_ptr<const std::string> text_;
    std::size_t text_size_ = 0;  // of the last text, kept when a big table drops it: sizes the next
    // Where each record starts in `text_`, while `text_` is the writer's text of the current
    // version: a cell edit then rewrites only its record.
    std::vector<std::size_t> record_starts_;
    bool starts_current_ = false;
    std::uint64_t version_ = 1;
    std::uint64_t text_version_ = 1;
    bool live_mirror_enabled_ = true;
    std::deque<CsvEditEntry> undo_;  // newest last
    std::vector<CsvEditEntry> redo_;  // newest last
    std::deque<std::size_t> undo_bytes_;
    std::vector<std::size_t> redo_bytes_;
    std::size_t history_bytes_ = 0;
};

}  // namespace vornalith::csv

// Reading CSV text into a table: the whole-text trim, delimiter detection and a one-pass reader.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "csv/table.h"

namespace vornalith::csv {

inline constexpr std::string_view kCsvDelimiterCandidates = ",\t;|:~";
inline constexpr std::uint64_t kCsvProgressInterval = 50'000;
inline constexpr std::uint64_t kCsvLiveMirrorMaxRows = 100'000;
inline constexpr std::string_view kCsvCancelledMessage = "CSV parsing cancelled.";

struct CsvParseControl {
    // Read after every record; a set flag ends the parse with kCsvCancelledMessage.
    const std::atomic<bool>* cancel = nullptr;
    // Called with the number of data rows read, every kCsvProgressInterval rows.
    std::function<void(std::uint64_t parsed_rows)> on_progress;
    // Keeps the records whose fields are all blank (",", "\"\",\"\""); only empty lines are skipped.
    // The table view drops them; a conversion keeps every record the text holds.
    bool keep_blank_records = false;
};

struct ParsedCsv {
    std::shared_ptr<const std::string> text;  // the text as received; the table's cells point into it
    CsvTable table;
    char delimiter = ',';
};

// The text without a byte-order mark and without leading and trailing Unicode white space, except
// TAB: a TAB there is an empty field of a TSV file, not padding.
std::string_view trim_csv_text(std::string_view text);
// Whether every character of `field` is Unicode white space (TAB included).
bool is_blank_field(std::string_view field);
// The candidate counted most often outside double quotes in `first_line` (ties go to the later
// candidate); a comma when none occurs.
char detect_csv_delimiter(std::string_view first_line);
// Throws CsvError when cancelled or when the table would exceed kCsvMaxCells.
ParsedCsv parse_csv(std::string text, const CsvParseControl& control);

}  // namespace vornalith::csv

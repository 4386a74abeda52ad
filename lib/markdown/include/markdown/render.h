// Markdown text to sanitised HTML whose block elements carry their 1-based source line (data-line).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/result.h"

namespace vornalith::markdown {

// Largest text the preview renders: 5 MiB of UTF-8.
inline constexpr std::size_t kPreviewTextLimit = 5 * 1024 * 1024;
inline constexpr const char* kPreviewTooLarge = "Markdown preview is limited to 5 MB";
inline constexpr const char* kCancelled = "Cancelled";

// Elements open at once in the HTML handed to the sanitiser; deeper Markdown containers and raw tags
// are flattened or shown as text, so that no stage recurses or scans without bound.
inline constexpr std::size_t kMaxNesting = 200;

// The table parser's work that one note may take, in its steps: reading a row of n cells costs n * n
// (it appends each cell to the end of a list), and each empty cell it adds to pad a short row costs
// kTablePaddingCellWork. Where the tables of a stretch of lines would pass the budget, the stretch
// shows as its text. 5 MiB of 64-column rows fit, and a 1,000-column table of 268 rows.
inline constexpr std::uint64_t kTableWorkBudget = std::uint64_t{1} << 28;
inline constexpr std::uint64_t kTablePaddingCellWork = 512;

// Parses with cmark-gfm (tables, strikethrough, task lists), writes HTML with data-line and sanitises
// it. The flag is read before parsing, every 5,000 parser events and after the last one.
Result<std::string> render_markdown_html(std::string_view text, const std::atomic<bool>& cancel);

// The writer alone, before sanitising: what the sanitiser receives.
Result<std::string> write_markdown_html(std::string_view text, const std::atomic<bool>& cancel);

}  // namespace vornalith::markdown

// Markdown text to sanitised HTML whose block elements carry their 1-based source line (data-line).
#pragma once

#include <atomic>
#include <cstddef>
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

// Widest table row read as a table: the parser's work on a row grows with the square of its cells.
// A table with a wider row shows as its text.
inline constexpr std::size_t kMaxTableColumns = 128;

// Parses with cmark-gfm (tables, strikethrough, task lists), writes HTML with data-line and sanitises
// it. The flag is read before parsing, every 5,000 parser events and after the last one.
Result<std::string> render_markdown_html(std::string_view text, const std::atomic<bool>& cancel);

// The writer alone, before sanitising: what the sanitiser receives.
Result<std::string> write_markdown_html(std::string_view text, const std::atomic<bool>& cancel);

}  // namespace vornalith::markdown

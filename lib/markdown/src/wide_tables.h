// Keeps wide table rows away from cmark-gfm's table extension. It appends each cell of a row to the
// end of a linked list, so reading a row costs the square of its cells, and once a table is open it
// reads every following line as a row before it learns that the table has ended. A line of more than
// kMaxTableColumns cells is never read as a row: in a stretch of lines (up to a blank line) that holds
// one, every line shaped like a table's delimiter row is escaped so that no table starts there, and
// the stretch renders as the paragraphs its text makes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "markdown/render.h"

namespace vornalith::markdown {

// The text to parse in place of `text`, or nothing when no line is that wide. A backslash goes before
// the first character of each such delimiter row; Markdown shows an escaped `|`, `:` or `-` as itself,
// so the row reads as it was written. Rows inside code and HTML blocks are left alone.
std::optional<std::string> escape_wide_table_delimiters(std::string_view text);

}  // namespace vornalith::markdown

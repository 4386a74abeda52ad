// Keeps costly tables away from cmark-gfm's table extension. Its work grows faster than the text in
// two ways: it appends each cell of a row to the end of a linked list, so reading a row costs the
// square of its cells, and it reads every line after an open table as a row; and it pads each short
// row with empty cells up to the table's columns, so a wide head over many short lines makes far more
// cells than the text holds. That work is estimated for the whole note, stretch by stretch (lines up
// to a blank line, which no table crosses), in document order; a stretch whose tables would take the
// note past kTableWorkBudget has every line shaped like a table's delimiter row escaped, so that no
// table starts there and the stretch renders as the paragraphs its text makes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornalith::markdown {

// The text to parse in place of `text`, or nothing when its tables fit the budget. A backslash goes
// before the first character of each escaped delimiter row; Markdown shows an escaped `|`, `:` or `-`
// as itself, so the row reads as it was written. Rows inside code and HTML blocks are left alone.
std::optional<std::string> escape_costly_table_delimiters(std::string_view text);

}  // namespace vornalith::markdown

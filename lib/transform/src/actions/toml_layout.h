// A layout pass for TOML: keys, values, comments and their order stay as written; indentation,
// spacing around "=", blank lines and the final line break are made regular.
#pragma once

#include <string>
#include <string_view>

#include "transform/actions/text_result.h"
#include "transform/indent.h"

namespace vornalith::transform::actions {

// Table headers and top-level keys start at the margin, lines inside arrays and inline tables
// that span lines are indented one level per bracket, "key = value" has one space around "=",
// runs of blank lines become one, a table header follows a blank line (or the comments written
// right above it), and the text ends in one line break. Multi-line strings are copied as they
// are. The line ending is the text's own (the first line break decides). Text that is not TOML
// fails with the parser's description, line and column.
Result<std::string> layout_toml(std::string_view text, const ResolvedIndent& indent);

}  // namespace vornalith::transform::actions

// A layout pass for JSON with comments: the text is checked by the lenient JSON reading, then written
// again token by token, so time and memory stay linear in the text and nothing recurses per level.
#pragma once

#include <string>
#include <string_view>

#include "transform/actions/text_result.h"
#include "transform/indent.h"

namespace vornalith::transform::actions {

// Layout:
// - A non-empty object always has one member per line; so has an array that holds an object, an
//   array or a comment. An array of scalars stays on one line when it fits in 120 columns; else an
//   array of numbers fills its lines up to 120 columns, and any other has one element per line.
//   Empty containers are "{}" and "[]".
// - Strings, numbers and comments are copied as written ("//x" gets no space); one blank line between
//   members is kept where the text had one or more.
// - A comment on the line of the value or comma before it stays at the end of that line; any other
//   comment gets a line of its own.
// - When the text has a trailing comma anywhere, every container written over several lines ends
//   with one; otherwise none does.
// - Line breaks are those of the text's first line break outside strings (CR LF or LF); the result
//   ends in one.
//
// Failures: the lenient reading's error ("Expected comma on line 3 column 5"), kNestedTooDeeply past
// the reading's nesting limit, kCancelledMessage, or kOutputTooLargeMessage.
Result<std::string> layout_json(std::string_view text, const ResolvedIndent& indent, const CancelCheck& cancelled);

}  // namespace vornalith::transform::actions

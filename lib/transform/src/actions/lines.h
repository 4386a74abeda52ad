// Line and whitespace actions; remove_duplicate_lines is shared with callers that need the count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

struct DeduplicatedLines {
    std::string text;
    std::size_t removed = 0;
};

// The plain lines with every repeat of an earlier line dropped (compared byte for byte, the CR of a
// CR LF ending aside), joined with LF; a final LF when the input had one and the output is not empty.
Result<DeduplicatedLines> remove_duplicate_lines(std::string_view text, const CancelCheck& cancelled);

}  // namespace vornalith::transform::actions

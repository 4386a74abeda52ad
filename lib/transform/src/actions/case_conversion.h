// Letter case by Unicode properties and full case mappings of the root locale, never the machine's
// locale: whole-text upper and lower case, identifier word styles and sponge case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

enum class CaseStyle { camel, snake, kebab, title };

// The words of an identifier-like text: cut at every character that is neither Alphabetic nor a
// number, then inside each run at lower-to-upper steps and before the last capital of an acronym
// ("parseXMLDocument" gives parse, XML, Document).
std::vector<std::string_view> split_case_words(std::string_view text);

// The words of `text` written in `style`; empty when the text has no letter or digit.
std::string convert_case(std::string_view text, CaseStyle style);
void append_converted_case(std::string& out, std::string_view text, CaseStyle style);

// Alternating upper and lower case over the letters of the whole text, starting with upper.
std::string sponge_case(std::string_view text);

// Full mapping of every character on its own (no final-sigma rule).
Result<std::string> to_upper_case(std::string_view text, const CancelCheck& cancelled);
Result<std::string> to_lower_case(std::string_view text, const CancelCheck& cancelled);
Result<std::string> to_sponge_case(std::string_view text, const CancelCheck& cancelled);

// Each non-blank line becomes one identifier in `style`; blank lines stay as they are.
Result<std::string> convert_case_by_line(std::string_view text, CaseStyle style, const CancelCheck& cancelled);

}  // namespace vornalith::transform::actions

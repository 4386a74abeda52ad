// Allow-list sanitiser for the preview: the HTML is parsed as a fragment by an HTML5 parser and
// serialised again with only allowed elements and attributes; every text and value is escaped.
#pragma once

#include <string>
#include <string_view>

namespace vornalith::markdown {

std::string sanitize_markdown_html(std::string_view html);

// The attribute filter applied to attributes that the allow-list keeps (element and attribute names
// in lower case): true keeps the value unchanged, false removes the attribute.
bool filter_markdown_attribute(std::string_view element, std::string_view attribute, std::string_view value);

}  // namespace vornalith::markdown

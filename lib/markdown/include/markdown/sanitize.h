// Allow-list sanitiser for the preview: the HTML is parsed as a fragment by an HTML5 parser and
// serialised again with only allowed elements and attributes; every text and value is escaped.
#pragma once

#include <string>
#include <string_view>

namespace vornalith::markdown {

std::string sanitize_markdown_html(std::string_view html);

// Whether an HTML fragment leaves the parser as it found it, so that what follows is read as HTML: not
// inside a tag, a comment or a raw-text element (textarea, title, xmp, iframe, plaintext ...), nor in
// SVG, MathML or a select. Elements it merely leaves open (a div, details) do not count.
bool is_self_contained_html(std::string_view html);

// The attribute filter applied to attributes that the allow-list keeps (element and attribute names
// in lower case): true keeps the value unchanged, false removes the attribute.
bool filter_markdown_attribute(std::string_view element, std::string_view attribute, std::string_view value);

}  // namespace vornalith::markdown

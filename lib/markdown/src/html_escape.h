// The escapings of the writer and the serialiser, in one place so that the writer's final form and
// the serialiser write the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace vornalith::markdown {

enum class Escape {
    MarkdownText,         // writer's text and titles: " & < >
    MarkdownDestination,  // writer's link and image destinations: " & '
    HtmlText,             // serialised text: & < >, line ends as LF
    HtmlAttribute,        // serialised attribute values: & < > ", line ends as LF
};

void append_escaped(std::string& out, std::string_view text, Escape how);

}  // namespace vornalith::markdown

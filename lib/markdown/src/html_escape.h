// The escapings of the writer and the serialiser, in one place so that the writer's final form and
// the serialiser write the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace vornalith::markdown {

enum class Escape {
    MarkdownText,         // writer's text and titles: " & < >
    MarkdownDestination,  // writer's link and image destinations: " & '
    HtmlText,             // serialised text: & < >, read as an HTML parser reads it
    HtmlAttribute,        // serialised attribute values: & < > ", read as an HTML parser reads it
};

// Appends `text` escaped. The Html forms also do what an HTML parser does to its input: CR and CR LF
// become LF, and controls other than tab, LF and FF, DEL, C1 controls and noncharacters become
// U+FFFD (the text is valid UTF-8).
void append_escaped(std::string& out, std::string_view text, Escape how);

// `text` as an HTML parser reads it, unescaped: what a URL filter must judge.
std::string as_parsed(std::string_view text);

}  // namespace vornalith::markdown

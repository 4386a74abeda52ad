// Which link targets the preview may open in the system, and what the confirmation shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/result.h"

namespace vornalith::markdown {

inline constexpr std::size_t kLinkLengthLimit = 8192;

struct MarkdownLinkTarget {
    enum class Kind { Url, File, Relative };
    Kind kind;
    // Url: the normalised URL; File: the canonical path; Relative: the href, left for
    // resolve_relative_markdown_link once the document is known.
    std::string text;
};

// Checks the href as the page sent it: length, unsafe characters, scheme. Web and mail links come back
// as Url with their normalised text; relative references as Relative.
Result<MarkdownLinkTarget> classify_markdown_link(std::string_view href);

// The canonical path of the regular file that a relative href names beside `document`. The file must
// stay inside the document's folder and must not be a link, a program, a launcher or a script.
Result<std::string> resolve_relative_markdown_link(const std::filesystem::path& document, std::string_view href);

// Run right before opening: the path still names the same kind of file it named when resolved.
std::optional<std::string> revalidate_linked_file(const std::string& path);

}  // namespace vornalith::markdown

// The work behind the preview's commands: rendering under the window's registration, images and file
// links checked against the document's grant first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "documents/services.h"
#include "markdown/link.h"
#include "markdown/preview_state.h"

namespace vornalith {

// The sanitised HTML of `content`; refuses text over 5 MiB (cancelling the window's running render)
// and answers "Cancelled" when a newer render or a cancel of the window stopped it.
Result<std::string> render_markdown_preview(MarkdownPreviewState& state, std::string_view window, std::string content);

struct PreviewDocument {
    std::string_view window;
    std::optional<std::string> document_id;
    std::optional<std::uint64_t> generation;
};

// The bytes of an image beside the granted document, within the budget of the window's latest render.
Result<std::string> read_markdown_preview_asset(const DocumentServices& services, MarkdownPreviewState& state,
                                                const PreviewDocument& document, std::string_view resource_path);

// What a link of the preview may open, before the user is asked: a web or mail address, or a file
// beside the granted document.
Result<markdown::MarkdownLinkTarget> resolve_markdown_link(const DocumentServices& services,
                                                           const PreviewDocument& document, std::string_view href);

}  // namespace vornalith

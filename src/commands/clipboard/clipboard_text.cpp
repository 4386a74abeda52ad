/*
 * Puts text on the system clipboard through the app handle, with CR LF line endings on request,
 * and answers its length in bytes.
 */
#include "commands/clipboard/clipboard_text.h"

#include "clipboard/chunk_registry.h"

namespace vornalith::commands {

Result<std::size_t> write_clipboard_text(AppHandle& app, std::string text, bool use_crlf) {
    std::string converted = use_crlf ? apply_clipboard_line_ending(text, true) : std::move(text);
    // Measured before the move, and after conversion: "a\nb" counts 4 with CR LF, 3 without.
    const std::size_t length = converted.size();
    if (auto error = app.set_clipboard_text(std::move(converted))) {
        return Failure{"Failed to write to clipboard: " + *error};
    }
    return length;
}

}  // namespace vornalith::commands

// The end of every copy to the system clipboard (the editor's chunked copies and the table's copy).
#pragma once

#include <string>

#include "app/app_handle.h"
#include "base/result.h"

namespace vornalith::commands {

// Writes the text with LF turned into CR LF when `use_crlf`; answers the number of bytes written.
Result<std::size_t> write_clipboard_text(AppHandle& app, std::string text, bool use_crlf);

}  // namespace vornalith::commands

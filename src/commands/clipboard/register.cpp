// clipboard_write_chunk: the page sends a large copy as raw-byte chunks with headers; the joined text
// goes to the system clipboard with the line ending of the window's document.
#include "app/catalogue.h"
#include "autosave/autosave_registry.h"
#include "clipboard/chunk_request.h"
#include "commands/clipboard/clipboard_text.h"
#include "commands/families.h"

namespace vornalith::commands {

namespace {

Json chunk_result(bool completed, std::size_t input, std::size_t written) {
    return Json{{"completed", completed}, {"inputByteLength", input}, {"byteLength", written}};
}

Outcome clipboard_write_chunk(CommandCall& call) {
    auto registry = call.state<ClipboardChunkRegistry>("registry");
    const RawRequest& raw = call.raw();
    auto joined = receive_clipboard_chunk(*registry, call.window(), {raw.headers, raw.body, call.is_raw()});
    if (!joined) return Outcome::fail(joined.error());
    if (!*joined) return Outcome::json(chunk_result(false, 0, 0));

    bool use_crlf = false;
    if (auto autosave = call.app().states().try_get<AutosaveRegistry>()) {
        use_crlf = autosave->active_document_uses_crlf(call.window());
    }
    const std::size_t received = (*joined)->size();
    auto written = write_clipboard_text(call.app(), std::move(**joined), use_crlf);
    if (!written) return Outcome::fail(written.error());
    return Outcome::json(chunk_result(true, received, *written));
}

}  // namespace

void register_clipboard_commands(CommandTable& table) {
    table.set(CommandId::clipboard_write_chunk, &clipboard_write_chunk);
}

}  // namespace vornalith::commands

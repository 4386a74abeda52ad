// One request of a chunked copy as the page sends it: a raw body and the headers that name the copy
// ("x-vornalith-copy-id"), the chunk's place ("x-vornalith-copy-index"), the last chunk
// ("x-vornalith-copy-final: 1") or the end of the copy ("x-vornalith-copy-cancel: 1").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "clipboard/chunk_registry.h"

namespace vornalith {

struct ClipboardChunk {
    const std::map<std::string, std::string>& headers;  // names compared without regard to case
    std::string body;
    bool raw_transport = true;  // false: the page sent JSON, which a chunk cannot be
};

// The whole copy, checked to be UTF-8, once its final chunk arrived; nothing while it goes on or
// when it was cancelled; else the refusal.
Result<std::optional<std::string>> receive_clipboard_chunk(ClipboardChunkRegistry& registry, std::string_view window,
                                                           ClipboardChunk chunk);

}  // namespace vornalith

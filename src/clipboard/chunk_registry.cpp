/*
 * Joins the chunks of each window's copy and rewrites line endings for the clipboard. Chunk 0
 * opens a session; later chunks must carry the same copy id and the next index, and the final one
 * moves the joined bytes out and ends the session. One mutex guards the sessions, so chunks,
 * cancels and window removals may come from different threads.
 */
#include "clipboard/chunk_registry.h"

namespace vornalith {

Result<std::optional<std::string>> ClipboardChunkRegistry::append_clipboard_chunk(
    std::string_view window, std::string_view copy_id, std::uint64_t index, std::string chunk, bool is_final) {
    if (chunk.size() > kClipboardChunkLimit) {
        return Failure{"Clipboard copy chunk exceeds the " + std::to_string(kClipboardChunkLimit >> 20) + " MiB limit."};
    }
    std::lock_guard lock(mutex_);
    if (index == 0) {
        Session fresh;
        fresh.copy_id = std::string(copy_id);
        fresh.bytes.reserve(chunk.size());
        // An unfinished copy is replaced here, so its later chunks fail the copy id test below.
        sessions_.insert_or_assign(std::string(window), std::move(fresh));
    }
    auto it = sessions_.find(window);
    if (it == sessions_.end()) return Failure{"No active clipboard copy for this window."};
    Session& session = it->second;
    if (session.copy_id != copy_id) return Failure{"Clipboard copy was replaced by a newer request."};
    // A wrong index leaves the session untouched, so the expected chunk can still follow.
    if (session.next_index != index) {
        return Failure{"Expected clipboard chunk " + std::to_string(session.next_index) + ", received " +
                       std::to_string(index) + "."};
    }
    if (session.bytes.size() + chunk.size() > kClipboardCopyLimit) {
        // Erasing frees the bytes gathered so far; further chunks of this copy then find no
        // session.
        sessions_.erase(it);
        return Failure{"Clipboard copy exceeds the " + std::to_string(kClipboardCopyLimit >> 20) + " MiB limit."};
    }
    if (session.bytes.empty() && index == 0) {
        session.bytes = std::move(chunk);
    } else {
        session.bytes.append(chunk);
    }
    ++session.next_index;
    if (!is_final) return std::optional<std::string>();
    std::optional<std::string> joined = std::move(session.bytes);
    sessions_.erase(it);
    return joined;
}

void ClipboardChunkRegistry::cancel(std::string_view window, std::string_view copy_id) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(window);
    // The id must match, or a late cancel of an earlier copy would end the newer one.
    if (it != sessions_.end() && it->second.copy_id == copy_id) sessions_.erase(it);
}

void ClipboardChunkRegistry::drop_window(std::string_view window) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(window); it != sessions_.end()) sessions_.erase(it);
}

std::string apply_clipboard_line_ending(std::string_view text, bool use_crlf) {
    if (!use_crlf) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        // The byte before is not looked at: "a\nb" becomes "a\r\nb", and an LF that already
        // follows a CR gains another CR.
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace vornalith

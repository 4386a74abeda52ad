// Large copies reach the system clipboard in chunks of raw bytes: each window has at most one copy in
// flight, joined here until its final chunk arrives.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vornalith {

inline constexpr std::size_t kClipboardChunkLimit = 8 * 1024 * 1024;
inline constexpr std::size_t kClipboardCopyLimit = 512 * 1024 * 1024;

class ClipboardChunkRegistry {
public:
    // The joined bytes when `is_final`, else nothing yet; or the refusal. Index 0 starts a new copy and
    // ends any other copy of the window.
    Result<std::optional<std::string>> append_clipboard_chunk(
        std::string_view window, std::string_view copy_id, std::uint64_t index, std::string chunk, bool is_final);
    // Ends the window's copy when it is the one named.
    void cancel(std::string_view window, std::string_view copy_id);
    // A destroyed window's copy can never finish.
    void drop_window(std::string_view window);

private:
    struct Session {
        std::string copy_id;
        std::string bytes;
        std::uint64_t next_index = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Session, std::less<>> sessions_;
};

// Every LF becomes CR LF when `use_crlf`; nothing else changes.
std::string apply_clipboard_line_ending(std::string_view text, bool use_crlf);

}  // namespace vornalith

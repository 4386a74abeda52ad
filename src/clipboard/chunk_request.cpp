/*
 * Turns one request's headers and body into a call on the chunk registry. The copy id is checked
 * first because a cancel and a chunk both need it; a cancel ends there, while a chunk must also
 * bring an index and raw transport. The registry does the joining, and the text check waits for
 * the finished copy.
 */
#include "clipboard/chunk_request.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "text/unicode.h"

namespace vornalith {

namespace {

constexpr std::string_view kCopyId = "x-vornalith-copy-id";
constexpr std::string_view kCopyIndex = "x-vornalith-copy-index";
constexpr std::string_view kCopyFinal = "x-vornalith-copy-final";
constexpr std::string_view kCopyCancel = "x-vornalith-copy-cancel";
constexpr std::size_t kMaxCopyIdBytes = 128;

// Printable ASCII, spaces and tabs pass. An empty value passes too, since the test holds for no
// characters.
bool allowed_header_value(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x21 && b <= 0x7E) || b == ' ' || b == '\t';
    });
}

// The map is sorted by exact spelling, so a look-up without regard to case has to scan it. The
// pointer leads into `headers` and is valid only as long as that map.
const std::string* find_header(const std::map<std::string, std::string>& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                // The casts matter: `std::tolower` is undefined for negative values, which a plain
                // char above 0x7F can have.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            return &value;
        }
    }
    return nullptr;
}

Result<std::string> required_header(const std::map<std::string, std::string>& headers, std::string_view name) {
    const std::string* value = find_header(headers, name);
    if (!value) return Failure{"Missing clipboard request header '" + std::string(name) + "'."};
    if (!allowed_header_value(*value)) return Failure{"Invalid clipboard request header '" + std::string(name) + "'."};
    return *value;
}

bool header_is_set(const std::map<std::string, std::string>& headers, std::string_view name) {
    const std::string* value = find_header(headers, name);
    // Only the exact value "1" counts; "true", "1 " and a missing header all mean unset.
    return value && *value == "1";
}

// An optional "+" and decimal digits, at most 2^64 - 1.
std::optional<std::uint64_t> parse_chunk_index(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
        // fits and gives 2^64 - 1, while a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

Result<std::optional<std::string>> receive_clipboard_chunk(ClipboardChunkRegistry& registry, std::string_view window,
                                                           ClipboardChunk chunk) {
    auto copy_id = required_header(chunk.headers, kCopyId);
    if (!copy_id) return copy_id.failure();
    if (copy_id->size() > kMaxCopyIdBytes) return Failure{"Clipboard request identifier is too long."};
    // Decided before the index and transport are looked at, so a cancel needs neither.
    if (header_is_set(chunk.headers, kCopyCancel)) {
        registry.cancel(window, *copy_id);
        return std::optional<std::string>();
    }
    auto index_text = required_header(chunk.headers, kCopyIndex);
    if (!index_text) return index_text.failure();
    const auto index = parse_chunk_index(*index_text);
    if (!index) return Failure{"Invalid clipboard chunk index."};
    const bool is_final = header_is_set(chunk.headers, kCopyFinal);
    if (!chunk.raw_transport) return Failure{"Clipboard chunks must use the raw-byte IPC transport."};

    auto joined = registry.append_clipboard_chunk(window, *copy_id, *index, std::move(chunk.body), is_final);
    // Checked on the joined bytes because a chunk may end inside a character, such as C3 in one
    // and A9 in the next. The session is already gone by then, so after a refusal the copy must
    // start again at index 0.
    if (joined && *joined && !text::is_valid_utf8(**joined)) {
        return Failure{"Clipboard copy contained invalid UTF-8 text."};
    }
    return joined;
}

}  // namespace vornalith

// Byte-level codecs of the document layer: UTF-8 validation of whole documents, the sniffing
// heuristics of the reader, and the UTF-16 and Windows-1252 conversions in both directions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "documents/io/utf8_validation.h"

namespace vornalith {

// The largest file the editor reads and the largest text it decodes ("200 MB").
inline constexpr std::size_t kMaxDocumentBytes = 209'715'200;
// How much of a file the UTF-16 and binary heuristics look at.
inline constexpr std::size_t kSniffBytes = 65'536;

inline constexpr std::string_view kDecodedTooLarge = "Decoded text exceeds the maximum supported size of 200 MB.";
inline constexpr std::string_view kWindows1252Undefined = "The file contains bytes that are undefined in Windows-1252.";

// 00 00 FE FF or FF FE 00 00 at the start.
bool is_utf32_bom(std::string_view bytes);
// ASCII-looking 16-bit units in the sample, few zero character bytes, and a clean UTF-16 decode.
bool looks_like_bomless_utf16(std::string_view bytes, bool little_endian);
// A zero byte in the sample, or more than 5 percent of control bytes other than TAB, LF, FF, CR.
bool looks_like_binary(std::string_view bytes);
// Any of 81, 8D, 8F, 90, 9D: the bytes Windows-1252 leaves undefined.
bool has_windows1252_undefined_byte(std::string_view bytes);

// UTF-16 code units (no byte-order mark expected) to UTF-8.
Result<std::string> decode_utf16_text(std::string_view bytes, bool little_endian);
// Windows-1252 (WHATWG mapping) to UTF-8; refuses the undefined bytes and oversized results.
Result<std::string> decode_windows1252(std::string_view bytes);
// The size of the UTF-8 form of Windows-1252 bytes; nothing when an undefined byte is among them.
std::optional<std::size_t> windows1252_decoded_size(std::string_view bytes);
// Writes the UTF-8 form of Windows-1252 bytes to `out`, never past `room` bytes; answers the bytes
// written, or nothing at an undefined byte or when the room is too small.
std::optional<std::size_t> decode_windows1252_within(std::string_view bytes, char* out, std::size_t room);
// Appends the UTF-8 form of Windows-1252 bytes, for a text decoded in pieces; false (with the
// piece partly appended) at an undefined byte. It briefly claims room past what it keeps: a
// buffer reserved with this much beyond the decoded size is never reallocated.
inline constexpr std::size_t kWindows1252AppendSlack = 3 * 65'536;
bool append_windows1252(std::string_view bytes, std::string& out);

// UTF-8 text to UTF-16 code units appended to `out` (surrogate pairs above U+FFFF).
void append_utf16(std::string_view text, bool little_endian, std::string& out);
// UTF-8 text to Windows-1252, refusing the first character it cannot represent. The five code
// points that sit on the undefined bytes are refused too: the reader could never read them back.
Result<std::string> encode_windows1252(std::string_view text);
// The size of the text in Windows-1252 (one byte per character), or the message for its first
// character that Windows-1252 cannot represent.
Result<std::size_t> windows1252_encoded_size(std::string_view text);
// Encodes a text that Windows-1252 can represent into `out` (room for text.size() bytes); answers
// the bytes written. A text may be encoded in pieces cut between characters.
std::size_t encode_windows1252_into(std::string_view text, char* out);

}  // namespace vornalith

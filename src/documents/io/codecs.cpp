#include "documents/io/codecs.h"

#include <emmintrin.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "documents/io/posix_file.h"
#include "text/unicode.h"

namespace vornalith {

namespace {

using Byte = unsigned char;


// The WHATWG windows-1252 index for the bytes 80 to 9F; A0 to FF map to U+00A0 to U+00FF.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr bool is_undefined_windows1252(Byte b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// The UTF-8 form of every byte, padded to four bytes so that it can be stored in one move. The
// undefined bytes keep a size of 0: the decoder refuses them before it writes anything.
struct Utf8Form {
    char bytes[4];
    std::uint8_t size;
};

constexpr std::array<Utf8Form, 256> make_forms() {
    std::array<Utf8Form, 256> forms{};
    for (unsigned b = 0; b <= 0xFF; ++b) {
        Utf8Form& form = forms[b];
        const char32_t cp = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b;
        if (is_undefined_windows1252(static_cast<Byte>(b))) {
            form.size = 0;
        } else if (cp < 0x80) {
            form.bytes[0] = static_cast<char>(cp);
            form.size = 1;
        } else if (cp < 0x800) {
            form.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            form.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            form.size = 2;
        } else {
            form.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            form.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            form.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            form.size = 3;
        }
    }
    return forms;
}

constexpr std::array<Utf8Form, 256> kForms = make_forms();

// How an unrepresentable character is shown in a message: itself when printable, else \u{hex}.
std::string describe_character(char32_t cp) {
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(cp)));
    const bool invisible = type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_SURROGATE ||
                           type == U_PRIVATE_USE_CHAR || type == U_UNASSIGNED || type == U_LINE_SEPARATOR ||
                           type == U_PARAGRAPH_SEPARATOR || type == U_SPACE_SEPARATOR;
    if (invisible || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(cp));
        return buffer;
    }
    std::string out;
    text::append_utf8(out, cp);
    return out;
}

// How many bytes from `p` on, up to `n`, are ASCII.
std::size_t ascii_prefix(const Byte* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

char* put_unit(char* w, char16_t unit, bool little_endian) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    *w++ = little_endian ? low : high;
    *w++ = little_endian ? high : low;
    return w;
}

}  // namespace

bool is_utf32_bom(std::string_view bytes) {
    return bytes.size() >= 4 &&
           (bytes.substr(0, 4) == std::string_view("\x00\x00\xFE\xFF", 4) ||
            bytes.substr(0, 4) == std::string_view("\xFF\xFE\x00\x00", 4));
}

bool looks_like_bomless_utf16(std::string_view bytes, bool little_endian) {
    const std::string_view sample = bytes.substr(0, kSniffBytes);
    if (bytes.size() < 4 || sample.size() % 2 != 0) return false;
    const std::size_t units = sample.size() / 2;
    std::size_t ascii = 0;
    std::size_t zero = 0;
    for (std::size_t u = 0; u < units; ++u) {
        const auto first = static_cast<Byte>(sample[2 * u]);
        const auto second = static_cast<Byte>(sample[2 * u + 1]);
        const Byte character = little_endian ? first : second;
        const Byte high = little_endian ? second : first;
        if (character == 0) ++zero;
        else if (high == 0) ++ascii;
    }
    return ascii * 10 >= 3 * units && zero * 20 <= units && decode_utf16_text(sample, little_endian).ok();
}

bool looks_like_binary(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, kSniffBytes);
    if (sample.empty()) return false;
    if (std::memchr(sample.data(), 0, sample.size()) != nullptr) return true;
    std::size_t controls = 0;
    for (char ch : sample) {
        const auto b = static_cast<Byte>(ch);
        if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0C && b != 0x0D) ++controls;
    }
    return controls * 100 > sample.size() * 5;
}

bool has_windows1252_undefined_byte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char ch) { return is_undefined_windows1252(static_cast<Byte>(ch)); });
}

Result<std::string> decode_utf16_text(std::string_view bytes, bool little_endian) {
    if (bytes.size() % 2 != 0) return Failure{"UTF-16 input has an incomplete trailing code unit."};
    // Every unit yields at most 3 bytes (a pair of units at most 4), so this bound never overflows.
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.resize(std::min(units * 3, kMaxDocumentBytes + 4));
    char* const begin = out.data();
    char* const limit = begin + kMaxDocumentBytes;
    char* w = begin;
    auto p = reinterpret_cast<const Byte*>(bytes.data());
    auto unit_at = [&](std::size_t u) -> char16_t {
        const Byte a = p[2 * u];
        const Byte b = p[2 * u + 1];
        return little_endian ? static_cast<char16_t>(a | (b << 8)) : static_cast<char16_t>((a << 8) | b);
    };
    for (std::size_t u = 0; u < units; ++u) {
        char32_t cp = unit_at(u);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return Failure{"UTF-16 input contains an unpaired surrogate."};
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const char32_t low = u + 1 < units ? unit_at(u + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF) return Failure{"UTF-16 input contains an unpaired surrogate."};
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++u;
        }
        const std::size_t size = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (static_cast<std::size_t>(limit - w) < size) return Failure{std::string(kDecodedTooLarge)};
        switch (size) {
        case 1:
            *w++ = static_cast<char>(cp);
            break;
        case 2:
            *w++ = static_cast<char>(0xC0 | (cp >> 6));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        case 3:
            *w++ = static_cast<char>(0xE0 | (cp >> 12));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        default:
            *w++ = static_cast<char>(0xF0 | (cp >> 18));
            *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        }
    }
    out.resize(static_cast<std::size_t>(w - begin));
    return out;
}

std::optional<std::size_t> windows1252_decoded_size(std::string_view bytes) {
    auto p = reinterpret_cast<const Byte*>(bytes.data());
    const std::size_t n = bytes.size();
    // Sixteen bytes at a time: every byte from 80 on adds one byte, and only the rare bytes 80 to
    // 9F need a look at the table (three-byte forms, undefined bytes).
    std::size_t size = n;
    bool undefined = false;
    auto count_byte = [&](Byte b) {
        const std::uint8_t form_size = kForms[b].size;
        size += form_size - 1;
        undefined |= form_size == 0;
    };
    std::size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    __m128i high_count = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i high = _mm_cmplt_epi8(v, zero);
        high_count = _mm_add_epi64(high_count, _mm_sad_epu8(_mm_and_si128(high, one), zero));
        // 80 to 9F are the bytes whose flipped value lies in 0 to 31.
        const __m128i flipped = _mm_xor_si128(v, flip);
        const __m128i controls = _mm_and_si128(_mm_cmplt_epi8(flipped, _mm_set1_epi8(32)), high);
        for (int mask = _mm_movemask_epi8(controls); mask != 0; mask &= mask - 1) {
            const Byte b = p[i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)))];
            size -= 1;  // counted below as a two-byte form
            count_byte(b);
        }
    }
    std::uint64_t counts[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), high_count);
    size += counts[0] + counts[1];
    for (; i < n; ++i) count_byte(p[i]);
    if (undefined) return std::nullopt;
    return size;
}

std::optional<std::size_t> decode_windows1252_within(std::string_view bytes, char* out, std::size_t room) {
    // Runs of ASCII are copied sixteen bytes at a time. Each step stores sixteen bytes and then at
    // most four more from where the run ended, so the fast loop stops that far from the end of the
    // room and the rest goes byte by byte.
    constexpr std::size_t kStepRoom = 20;
    auto p = reinterpret_cast<const Byte*>(bytes.data());
    const std::size_t n = bytes.size();
    char* w = out;
    char* const end = out + room;
    std::size_t j = 0;
    bool undefined = false;
    while (j + 16 <= n && static_cast<std::size_t>(end - w) >= kStepRoom) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
        const int high = _mm_movemask_epi8(v);
        if (high == 0) {
            w += 16;
            j += 16;
            continue;
        }
        const auto ascii = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
        w += ascii;
        j += ascii;
        const Utf8Form& form = kForms[p[j++]];
        std::memcpy(w, form.bytes, 4);
        w += form.size;
        undefined |= form.size == 0;
    }
    for (; j < n && !undefined; ++j) {
        const Utf8Form& form = kForms[p[j]];
        if (static_cast<std::size_t>(end - w) < form.size) return std::nullopt;
        std::memcpy(w, form.bytes, form.size);
        w += form.size;
        undefined |= form.size == 0;
    }
    if (undefined) return std::nullopt;
    return static_cast<std::size_t>(w - out);
}

bool append_windows1252(std::string_view bytes, std::string& out) {
    // Decoded block by block into room that is cleared just before it is written, while it is
    // still in the cache.
    constexpr std::size_t kBlock = 65'536;
    static_assert(kWindows1252AppendSlack >= 3 * kBlock);
    for (std::size_t start = 0; start < bytes.size(); start += kBlock) {
        const std::string_view block = bytes.substr(start, kBlock);
        const std::size_t at = out.size();
        out.resize(at + 3 * block.size());
        const auto written = decode_windows1252_within(block, out.data() + at, 3 * block.size());
        out.resize(at + written.value_or(0));
        if (!written) return false;
    }
    return true;
}

Result<std::string> decode_windows1252(std::string_view bytes) {
    // Sized exactly before decoding, so that the limit is checked first and the buffer is
    // allocated once.
    const auto size = windows1252_decoded_size(bytes);
    if (!size) return Failure{std::string(kWindows1252Undefined)};
    if (*size > kMaxDocumentBytes) return Failure{std::string(kDecodedTooLarge)};
    std::string out;
    out.reserve(*size + kWindows1252AppendSlack);
    prefault_buffer(out.data(), out.capacity());
    append_windows1252(bytes, out);
    return out;
}

void append_utf16(std::string_view text, bool little_endian, std::string& out) {
    // Every UTF-8 byte yields at most two bytes of UTF-16; the room is trimmed afterwards.
    const std::size_t at = out.size();
    out.resize(at + text.size() * 2);
    char* w = out.data() + at;
    const auto p = reinterpret_cast<const Byte*>(text.data());
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = i + ascii_prefix(p + i, text.size() - i);
        for (; i + 16 <= end; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i first = little_endian ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v);
            const __m128i second = little_endian ? _mm_unpackhi_epi8(v, zero) : _mm_unpackhi_epi8(zero, v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), second);
            w += 32;
        }
        for (; i < end; ++i) w = put_unit(w, p[i], little_endian);
        if (i >= text.size()) break;
        const char32_t cp = text::next_code_point(text, i);
        if (cp < 0x10000) {
            w = put_unit(w, static_cast<char16_t>(cp), little_endian);
        } else {
            const char32_t v = cp - 0x10000;
            w = put_unit(w, static_cast<char16_t>(0xD800 + (v >> 10)), little_endian);
            w = put_unit(w, static_cast<char16_t>(0xDC00 + (v & 0x3FF)), little_endian);
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

namespace {

// The Windows-1252 byte of every code point below U+2200 (the highest it holds is U+2122), 0 for
// none. The five code points that sit on the undefined bytes have none: the reader could never
// read them back.
constexpr std::array<Byte, 0x2200> make_encoded_bytes() {
    std::array<Byte, 0x2200> bytes{};
    for (unsigned b = 1; b < 0x80; ++b) bytes[b] = static_cast<Byte>(b);  // NUL goes with the ASCII runs
    for (unsigned b = 0xA0; b <= 0xFF; ++b) bytes[b] = static_cast<Byte>(b);
    for (unsigned b = 0x80; b < 0xA0; ++b) {
        if (!is_undefined_windows1252(static_cast<Byte>(b))) bytes[kHighControls[b - 0x80]] = static_cast<Byte>(b);
    }
    return bytes;
}

constexpr std::array<Byte, 0x2200> kEncodedBytes = make_encoded_bytes();

// The code point at `i`, advancing past it; the forms Windows-1252 can hold are decoded here, since
// a call per character would cost more than the rest of the encoding.
char32_t next_two_or_three_byte_code_point(std::string_view text, std::size_t& i) {
    const auto p = reinterpret_cast<const Byte*>(text.data());
    const std::size_t n = text.size();
    const auto continuation = [&](std::size_t at) { return at < n && (p[at] & 0xC0) == 0x80; };
    const Byte lead = p[i];
    if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1)) {
        const char32_t cp = ((lead & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
        i += 2;
        return cp;
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
        const char32_t cp = ((lead & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
            i += 3;
            return cp;
        }
    }
    return text::next_code_point(text, i);
}

// Encodes until the first character Windows-1252 cannot represent (into `out` when writing);
// answers the bytes written and that character if there is one.
template <bool kWrite>
std::pair<std::size_t, std::optional<char32_t>> encode_windows1252_until_unrepresentable(std::string_view text,
                                                                                       char* out) {
    std::size_t written = 0;
    const auto p = reinterpret_cast<const Byte*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Sixteen bytes stored whole, of which the ASCII run before the first other byte is kept;
        // never past the text's length, since no character takes more bytes encoded than read.
        std::size_t ascii = 0;
        if (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if constexpr (kWrite) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), v);
            const int high = _mm_movemask_epi8(v);
            ascii = high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
        } else {
            ascii = ascii_prefix(p + i, n - i);
            if constexpr (kWrite) std::memcpy(out + written, p + i, ascii);
        }
        written += ascii;
        i += ascii;
        if (i >= n || p[i] < 0x80) continue;
        const char32_t cp = next_two_or_three_byte_code_point(text, i);
        const Byte byte = cp < kEncodedBytes.size() ? kEncodedBytes[cp] : 0;
        if (byte == 0) return {written, cp};
        if constexpr (kWrite) out[written] = static_cast<char>(byte);
        ++written;
    }
    return {written, std::nullopt};
}

}  // namespace

Result<std::size_t> windows1252_encoded_size(std::string_view text) {
    const auto [size, stop] = encode_windows1252_until_unrepresentable<false>(text, nullptr);
    if (!stop) return size;
    return Failure{"Character '" + describe_character(*stop) + "' cannot be represented in Windows-1252. Nothing was saved."};
}

std::size_t encode_windows1252_into(std::string_view text, char* out) {
    return encode_windows1252_until_unrepresentable<true>(text, out).first;
}

Result<std::string> encode_windows1252(std::string_view text) {
    if (auto size = windows1252_encoded_size(text); !size) return size.failure();
    // One byte per character, never more than the text's own length.
    std::string out(text.size(), '\0');
    out.resize(encode_windows1252_into(text, out.data()));
    return out;
}

}  // namespace vornalith

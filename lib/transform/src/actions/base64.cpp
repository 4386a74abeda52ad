/*
 * Turns bytes into Base64 text and back, in either the standard or the URL-safe alphabet. Both
 * directions draw on one set of look-up tables per alphabet, filled on first use and only read
 * afterwards. Encoding works out the exact output length first, then writes symbols in twelve-byte
 * steps, three-byte steps and one last partial group. Decoding takes whole quads until one holds
 * something other than a symbol; a slower pass over the remainder then names the offending byte,
 * checks the padding and refuses stray bits.
 */
#include "transform/actions/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vornalith::transform::actions {

namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint32_t kBad = 0x01000000;  // above every 24-bit group

// Encoding writes two symbols per 12 bits; decoding ORs four pre-shifted symbol values per quad and
// meets any invalid byte as the bit above the 24 data bits.
struct Tables {
    std::array<std::uint16_t, 4096> pairs{};
    std::array<std::int8_t, 256> value{};
    std::array<std::array<std::uint32_t, 256>, 4> shifted{};

    explicit Tables(std::string_view alphabet) {
        for (unsigned i = 0; i < 4096; ++i) {
            const char two[2] = {alphabet[i >> 6], alphabet[i & 63]};
            // Copied as bytes so that the first symbol has the lower address; a later memcpy of
            // the entry into the output then keeps the order.
            std::memcpy(&pairs[i], two, 2);
        }
        value.fill(-1);
        // Bytes outside the alphabet keep kBad in all four tables, so one OR over a quad shows
        // whether any of its bytes was bad.
        for (auto& table : shifted) table.fill(kBad);
        for (unsigned v = 0; v < 64; ++v) {
            const auto c = static_cast<unsigned char>(alphabet[v]);
            value[c] = static_cast<std::int8_t>(v);
            shifted[0][c] = v << 18;
            shifted[1][c] = v << 12;
            shifted[2][c] = v << 6;
            shifted[3][c] = v;
        }
    }
};

const Tables& tables(Base64Alphabet alphabet) {
    // Function-local statics are initialised once even when threads race here, and the first call
    // builds both sets.
    static const Tables standard(kStandard);
    static const Tables url_safe(kUrlSafe);
    return alphabet == Base64Alphabet::standard ? standard : url_safe;
}

std::string invalid_symbol(unsigned char byte, std::size_t offset) {
    return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string base64_encode(std::string_view bytes, Base64Alphabet alphabet, Base64Padding padding) {
    const Tables& t = tables(alphabet);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const std::size_t rest = n % 3;
    // Five bytes give one full group and a rest of 2: 8 symbols with required padding, otherwise 4
    // + 3 = 7.
    const std::size_t size =
        n / 3 * 4 + (rest == 0 ? 0 : padding == Base64Padding::required ? 4 : rest + 1);
    std::string out(size, '\0');
    char* d = out.data();
    std::size_t i = 0;
    static_assert(std::endian::native == std::endian::little, "symbol pairs are composed little-endian");
    // Twelve bytes to sixteen symbols per step: two 64-bit big-endian loads of which six bytes each
    // are used, four table look-ups of 12 bits, two 8-byte stores.
    for (; i + 14 <= n; i += 12, d += 16) {
        for (int half = 0; half < 2; ++half) {
            std::uint64_t word;
            std::memcpy(&word, s + i + 6 * half, 8);
            word = __builtin_bswap64(word);
            std::uint64_t symbols = std::uint64_t{t.pairs[(word >> 52) & 0xFFF]} |
                                    (std::uint64_t{t.pairs[(word >> 40) & 0xFFF]} << 16) |
                                    (std::uint64_t{t.pairs[(word >> 28) & 0xFFF]} << 32) |
                                    (std::uint64_t{t.pairs[(word >> 16) & 0xFFF]} << 48);
            std::memcpy(d + 8 * half, &symbols, 8);
        }
    }
    for (; i + 3 <= n; i += 3, d += 4) {
        const std::uint32_t group = (std::uint32_t{s[i]} << 16) | (std::uint32_t{s[i + 1]} << 8) | s[i + 2];
        std::memcpy(d, &t.pairs[group >> 12], 2);
        std::memcpy(d + 2, &t.pairs[group & 0xFFF], 2);
    }
    if (rest != 0) {
        // Missing bytes count as zero bits. The single byte 0x4D gives group 0x4D0000, whose top
        // 12 bits are symbols 19 and 16, "TQ".
        const std::uint32_t group = (std::uint32_t{s[i]} << 16) | (rest == 2 ? std::uint32_t{s[i + 1]} << 8 : 0);
        char quad[4];
        std::memcpy(quad, &t.pairs[group >> 12], 2);
        std::memcpy(quad + 2, &t.pairs[group & 0xFFF], 2);
        if (rest == 1) quad[2] = '=';
        quad[3] = '=';
        // Copies only what the computed size still has room for: four characters with padding, or
        // rest + 1 without it, which leaves the '=' signs behind.
        std::memcpy(d, quad, out.size() - static_cast<std::size_t>(d - out.data()));
    }
    return out;
}

Result<std::string> base64_decode(std::string_view text, Base64Alphabet alphabet, Base64Padding padding) {
    const Tables& t = tables(alphabet);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Three bytes per whole quad, plus spare room for the two bytes at most that the tail can add;
    // the surplus is cut at the end.
    std::string out(n / 4 * 3 + 3, '\0');
    auto* d = reinterpret_cast<unsigned char*>(out.data());

    // Whole quads of symbols; the first quad with anything else goes to the careful pass below.
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, d += 3) {
        const std::uint32_t group = t.shifted[0][s[i]] | t.shifted[1][s[i + 1]] | t.shifted[2][s[i + 2]] |
                                    t.shifted[3][s[i + 3]];
        if (group & kBad) break;
        d[0] = static_cast<unsigned char>(group >> 16);
        d[1] = static_cast<unsigned char>(group >> 8);
        d[2] = static_cast<unsigned char>(group);
    }

    // The rest holds at most three symbols and then padding, unless the text is not Base64.
    std::array<unsigned, 4> values{};
    std::size_t symbols = 0, pads = 0, last_symbol = 0;
    std::size_t first_pad = std::string_view::npos;
    for (std::size_t k = i; k < n; ++k) {
        const int v = t.value[s[k]];
        if (v >= 0) {
            // Padding may only close the text, so a symbol after '=' is reported as a fault of the
            // first '='.
            if (first_pad != std::string_view::npos) return Failure{invalid_symbol('=', first_pad)};
            if (symbols == values.size()) return Failure{invalid_symbol(s[k], k)};
            values[symbols++] = static_cast<unsigned>(v);
            last_symbol = k;
        } else if (s[k] == '=') {
            if (first_pad == std::string_view::npos) first_pad = k;
            ++pads;
        } else {
            return Failure{invalid_symbol(s[k], k)};
        }
    }
    // One leftover symbol carries 6 bits, too few for a byte.
    if (symbols == 1) return Failure{"Invalid input length: " + std::to_string(i + symbols)};
    // Two symbols need two pads and three need one. After whole quads alone, or when padding is
    // not required, even a single '=' is refused.
    const std::size_t expected_pads = padding == Base64Padding::required && symbols > 0 ? 4 - symbols : 0;
    if (pads != expected_pads) return Failure{"Invalid padding"};
    // Two symbols hold 12 bits for one byte and three hold 18 for two, leaving 4 or 2 low bits
    // that must be zero. "TR==" fails because R is 17, whose low four bits are 1, so a byte string
    // has just one accepted spelling.
    const unsigned unused_mask = symbols == 2 ? 0x0F : symbols == 3 ? 0x03 : 0;
    if (values[symbols == 0 ? 0 : symbols - 1] & unused_mask) {
        return Failure{"Invalid last symbol " + std::to_string(s[last_symbol]) + ", offset " +
                       std::to_string(last_symbol) + "."};
    }
    if (symbols >= 2) *d++ = static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4));
    if (symbols == 3) *d++ = static_cast<unsigned char>((values[1] << 4) | (values[2] >> 2));
    out.resize(static_cast<std::size_t>(d - reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

}  // namespace vornalith::transform::actions

#include "documents/registry/uuid7.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <utility>

#include "storage/app_storage.h"

namespace vornalith {

namespace {

void fill_random(std::uint8_t* out, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::abort();  // no system randomness: identifiers could repeat
        }
        filled += static_cast<std::size_t>(got);
    }
}

// The (millisecond, counter) pair of the next identifier: strictly increasing within the process,
// also when the clock stands still or steps back.
std::pair<std::uint64_t, std::uint16_t> next_stamp() {
    static std::mutex mutex;
    static std::uint64_t last_ms = 0;
    static std::uint16_t counter = 0;
    std::lock_guard lock(mutex);
    const auto now = static_cast<std::uint64_t>(now_millis()) & 0xFFFF'FFFF'FFFFULL;
    if (now > last_ms) {
        last_ms = now;
        counter = 0;
    } else if (++counter > 0x0FFF) {
        ++last_ms;  // counter exhausted within one millisecond: borrow the next one
        counter = 0;
    }
    return {last_ms, counter};
}

// Lower-case hyphenated form: 8, 4, 4, 4 and 12 hexadecimal digits.
std::string format_uuid(const std::array<std::uint8_t, 16>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace

std::string new_uuid_v7() {
    const auto [ms, counter] = next_stamp();
    std::array<std::uint8_t, 16> bytes{};
    fill_random(bytes.data() + 8, 8);
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<std::uint8_t>(ms >> (40 - 8 * i));
    bytes[6] = static_cast<std::uint8_t>(0x70 | (counter >> 8));
    bytes[7] = static_cast<std::uint8_t>(counter & 0xFF);
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    return format_uuid(bytes);
}

std::string new_uuid_v4() {
    std::array<std::uint8_t, 16> bytes{};
    fill_random(bytes.data(), bytes.size());
    bytes[6] = static_cast<std::uint8_t>(0x40 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    return format_uuid(bytes);
}

}  // namespace vornalith

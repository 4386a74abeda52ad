#include "documents/io/utf8_validation.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vornalith {

namespace {

using Byte = unsigned char;

// One byte at a time, sixteen at a time through ASCII; the state carries a character cut by the
// end of a piece into the next.
void scan_scalar(const Byte* p, std::size_t n, unsigned& owed, Byte& low, Byte& high, bool& failed) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    while (i < n && !failed) {
        if (owed > 0) {
            const Byte d = p[i++];
            failed = d < low || d > high;
            low = 0x80;
            high = 0xBF;
            --owed;
            continue;
        }
        while (i + 16 <= n) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            if ((a | b) & kHighBits) break;
            i += 16;
        }
        if (i >= n) break;
        const unsigned c = p[i++];
        if (c < 0x80) continue;
        if (c >= 0xC2 && c <= 0xDF) {
            owed = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            owed = 2;
            if (c == 0xE0) low = 0xA0;        // overlong
            else if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            owed = 3;
            if (c == 0xF0) low = 0x90;        // overlong
            else if (c == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            failed = true;
        }
    }
}

// The lookup-table validation of Keiser and Lemire ("Validating UTF-8 in less than one instruction
// per byte"): three table lookups classify every pair of adjacent bytes, and the lead bytes two and
// three places back say where continuation bytes must be.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {

constexpr Byte kTooShort = 1 << 0;
constexpr Byte kTooLong = 1 << 1;
constexpr Byte kOverlong3 = 1 << 2;
constexpr Byte kTooLarge = 1 << 3;
constexpr Byte kSurrogate = 1 << 4;
constexpr Byte kOverlong2 = 1 << 5;
constexpr Byte kTooLarge1000 = 1 << 6;
constexpr Byte kOverlong4 = 1 << 6;
constexpr Byte kTwoConts = 1 << 7;
constexpr Byte kCarry = kTooShort | kTooLong | kTwoConts;

inline __m256i table(Byte t0, Byte t1, Byte t2, Byte t3, Byte t4, Byte t5, Byte t6,
                                                      Byte t7, Byte t8, Byte t9, Byte t10, Byte t11, Byte t12,
                                                      Byte t13, Byte t14, Byte t15) {
    return _mm256_setr_epi8(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t0, t1, t2, t3, t4,
                            t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15);
}

// The input shifted by N bytes, with the last N bytes of the previous block in front.
template <int N>
inline __m256i previous(__m256i input, __m256i prior) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prior, input, 0x21), 16 - N);
}

inline __m256i high_nibbles(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

struct Checker {
    __m256i error;
    __m256i prior;
    __m256i prior_incomplete;

    Checker() : error(_mm256_setzero_si256()), prior(error), prior_incomplete(error) {}

    void block(__m256i input) {
        if (_mm256_movemask_epi8(input) == 0) {
            error = _mm256_or_si256(error, prior_incomplete);
            prior = input;
            return;
        }
        const __m256i prev1 = previous<1>(input, prior);
        const __m256i byte_1_high = _mm256_shuffle_epi8(
            table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts, kTwoConts,
                  kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                  kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
            high_nibbles(prev1));
        constexpr Byte kLarge = kCarry | kTooLarge | kTooLarge1000;
        const __m256i byte_1_low = _mm256_shuffle_epi8(
            table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
                  kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge),
            _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)));
        constexpr Byte kCont = kTooLong | kOverlong2 | kTwoConts;
        const __m256i byte_2_high = _mm256_shuffle_epi8(
            table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                  kCont | kOverlong3 | kTooLarge1000 | kOverlong4, kCont | kOverlong3 | kTooLarge,
                  kCont | kSurrogate | kTooLarge, kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort,
                  kTooShort),
            high_nibbles(input));
        const __m256i special = _mm256_and_si256(_mm256_and_si256(byte_1_high, byte_1_low), byte_2_high);
        // Only 111_____ two back and 1111____ three back stay at 0x80 or above after these subtractions.
        const __m256i third = _mm256_subs_epu8(previous<2>(input, prior), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(previous<3>(input, prior), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m256i must_continue =
            _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(must_continue, special));
        // A lead byte near the end of the block whose sequence does not fit in it.
        const __m256i limits = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                                static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
        prior_incomplete = _mm256_subs_epu8(input, limits);
        prior = input;
    }

    bool finish() {
        error = _mm256_or_si256(error, prior_incomplete);
        return _mm256_testz_si256(error, error);
    }
};

// The checker's registers live in the validator between pieces.
Checker load(const unsigned char* state) {
    Checker checker;
    checker.error = _mm256_load_si256(reinterpret_cast<const __m256i*>(state));
    checker.prior = _mm256_load_si256(reinterpret_cast<const __m256i*>(state + 32));
    checker.prior_incomplete = _mm256_load_si256(reinterpret_cast<const __m256i*>(state + 64));
    return checker;
}

void store(const Checker& checker, unsigned char* state) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(state), checker.error);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state + 32), checker.prior);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state + 64), checker.prior_incomplete);
}

// Whole blocks are checked in place; a piece's last partial block waits in `pending`.
void feed(unsigned char* state, unsigned char* pending, std::size_t& pending_size, const Byte* p, std::size_t n) {
    Checker checker = load(state);
    if (pending_size > 0) {
        const std::size_t taken = std::min(n, 32 - pending_size);
        std::memcpy(pending + pending_size, p, taken);
        pending_size += taken;
        p += taken;
        n -= taken;
        if (pending_size == 32) {
            checker.block(_mm256_load_si256(reinterpret_cast<const __m256i*>(pending)));
            pending_size = 0;
        }
    }
    for (; n >= 32; p += 32, n -= 32) checker.block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    if (n > 0) {
        std::memcpy(pending, p, n);
        pending_size = n;
    }
    store(checker, state);
}

// The last partial block is checked padded with zero bytes, which end any character cut short.
bool finish(const unsigned char* state, unsigned char* pending, std::size_t pending_size) {
    Checker checker = load(state);
    if (pending_size > 0) {
        std::memset(pending + pending_size, 0, 32 - pending_size);
        checker.block(_mm256_load_si256(reinterpret_cast<const __m256i*>(pending)));
    }
    return checker.finish();
}

}  // namespace avx2
#pragma GCC pop_options

bool has_avx2() {
    static const bool supported = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return supported;
}

}  // namespace

void Utf8Validator::feed(std::string_view bytes) {
    const auto* p = reinterpret_cast<const Byte*>(bytes.data());
    if (has_avx2()) {
        avx2::feed(state_, pending_, pending_size_, p, bytes.size());
    } else {
        scan_scalar(p, bytes.size(), owed_, low_, high_, failed_);
    }
}

bool Utf8Validator::finish() {
    if (has_avx2()) return avx2::finish(state_, pending_, pending_size_);
    return !failed_ && owed_ == 0;
}

bool is_valid_utf8_document(std::string_view bytes) {
    Utf8Validator validator;
    validator.feed(bytes);
    return validator.finish();
}

}  // namespace vornalith

#include "documents/io/utf8_validation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/unicode.h"

namespace vornalith {
namespace {

// The vectorised validator must agree with the plain one of the text library on every input.
void expect_agreement(const std::string& bytes) {
    ASSERT_EQ(is_valid_utf8_document(bytes), text::is_valid_utf8(bytes)) << ::testing::PrintToString(bytes);
}

TEST(Utf8Validation, EveryTwoByteStartAgreesAtEveryBlockPosition) {
    // Each pair of leading bytes followed by two continuation bytes covers the checks of 2-, 3- and
    // 4-byte sequences; the offsets put the pair across the edges of 32-byte blocks.
    for (std::size_t offset : {0, 29, 30, 31, 32, 60}) {
        for (int first = 0x80; first < 0x100; ++first) {
            for (int second = 0; second < 0x100; ++second) {
                std::string bytes(offset, 'a');
                bytes += static_cast<char>(first);
                bytes += static_cast<char>(second);
                expect_agreement(bytes + "\x80\x80" + std::string(40, 'b'));
                expect_agreement(bytes);  // cut off by the end of the input
            }
        }
    }
}

TEST(Utf8Validation, RandomTextAndDamagedTextAgree) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> plane(0, 3);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int characters = std::uniform_int_distribution<int>(0, 120)(random);
        for (int i = 0; i < characters; ++i) {
            static constexpr char32_t kTop[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
            char32_t cp = std::uniform_int_distribution<char32_t>(0, kTop[plane(random)])(random);
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 'x';
            text::append_utf8(bytes, cp);
        }
        expect_agreement(bytes);
        if (!bytes.empty()) {
            bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] =
                static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(random));
            expect_agreement(bytes);
        }
    }
}

TEST(Utf8Validation, TextFedInPiecesCutAnywhereAgreesWithTheWhole) {
    // Pieces cut inside characters and inside 32-byte blocks, as a reader's chunks may fall.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int characters = std::uniform_int_distribution<int>(0, 90)(random);
        for (int i = 0; i < characters; ++i) {
            char32_t cp = std::uniform_int_distribution<char32_t>(0, 0x10FFFF)(random);
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 'x';
            if (i % 3 == 0) cp &= 0x7F;
            text::append_utf8(bytes, cp);
        }
        if (round % 2 == 1 && !bytes.empty()) {
            bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] =
                static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(random));
        }
        Utf8Validator validator;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 40)(random);
            validator.feed(std::string_view(bytes).substr(at, size));
            at += size;
        }
        ASSERT_EQ(validator.finish(), text::is_valid_utf8(bytes)) << ::testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace vornalith

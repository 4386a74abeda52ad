/*
 * Checks number conversion between bases and the coding of text as hex digits. The two treat bad
 * input differently: a base conversion works line by line and passes a line it cannot read through
 * unchanged, while hex decoding refuses the whole input with an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "action_cases.h"

namespace vornalith::transform {
namespace {

using testing::TestContext;
using testing::expect_action_failures;
using testing::expect_action_texts;
using testing::run_action;

constexpr auto kDecToBin = TransformAction::convert_decimal_to_binary;
constexpr auto kBinToDec = TransformAction::convert_binary_to_decimal;
constexpr auto kDecToHex = TransformAction::convert_decimal_to_hex;
constexpr auto kHexToDec = TransformAction::convert_hex_to_decimal;

// Blanks around a number are dropped but its line ending stays, and negatives are written as a
// sign and a magnitude, so -5 gives -101. Decimal input must fit a signed 128-bit integer; hex and
// binary magnitudes may reach 2^128 - 1, so 128 ones convert and 129 pass through. For hex the
// prefix comes before the sign: 0x-1F gives -31, but -0x1F is left alone.
TEST(NumberBases, LinesConvertAndOthersPassThrough) {
    const std::string ones_128(128, '1');
    expect_action_texts({
        {kDecToBin, "12\n  -5 \r\nabc\n\n0", "1100\n-101\r\nabc\n\n0"},
        {kDecToBin, "+6\n-0\n1.5\n1,000\n-\n", "110\n0\n1.5\n1,000\n-\n"},
        {kDecToHex, "255", "FF"},
        {kDecToHex, "-170141183460469231731687303715884105728", "-80000000000000000000000000000000"},
        {kDecToHex, "170141183460469231731687303715884105727", "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {kDecToHex, "170141183460469231731687303715884105728", "170141183460469231731687303715884105728"},
        {kDecToHex, "0x10", "0x10"},
        {kHexToDec, "ff\n0xFF\n+ff\n-ff\n0x-1F\n-0x1F\n0X+a", "255\n255\n255\n-255\n-31\n-0x1F\n10"},
        {kHexToDec, "-0\n0x\n-+1\n+-1\ng1", "-0\n0x\n-1\n+-1\ng1"},
        {kHexToDec, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "340282366920938463463374607431768211455"},
        {kHexToDec, "1FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "1FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {kBinToDec, ones_128, "340282366920938463463374607431768211455"},
        {kBinToDec, ones_128 + "1", ones_128 + "1"},
        {kBinToDec, "0001010\n-+11\n0b11\n102", "10\n-3\n0b11\n102"},
    });
}

// 2^127 is one above the signed range, so the line passes through and the unchanged text gets the
// info notice.
TEST(NumberBases, UnchangedTextGivesTheUnchangedMessage) {
    const auto outcome = run_action(kDecToHex, "170141183460469231731687303715884105728");
    EXPECT_EQ(outcome.message, "Lines are already hex.");
    EXPECT_EQ(outcome.level, MessageLevel::info);
    EXPECT_EQ(run_action(kHexToDec, "ff").message, "Converted hex to decimal.");
}

// 2000 lines are well over the 512 between checks, so the run meets one before it ends.
TEST(NumberBases, ChecksCancellationEvery512Lines) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "7\n";
    TestContext test(text);
    test.cancelled = true;
    EXPECT_EQ(test.run(kDecToBin).message, "Transformation cancelled.");
}

TEST(HexText, EncodesEveryByteInUpperCase) {
    EXPECT_EQ(run_action(TransformAction::convert_ascii_to_hex, "Hi\n").text, "48690A");
    EXPECT_EQ(run_action(TransformAction::convert_ascii_to_hex, "\xC3\xA9").text, "C3A9");
    EXPECT_EQ(run_action(TransformAction::convert_ascii_to_hex, "").text, "");
}

// Whitespace is skipped even between the two digits of one byte: "4\n8" still gives H.
TEST(HexText, Decodes) {
    expect_action_texts({
        {TransformAction::convert_hex_to_ascii, "48 69", "Hi"},
        {TransformAction::convert_hex_to_ascii, "4\n8\t6 9\r\n\f", "Hi"},
        {TransformAction::convert_hex_to_ascii, "c3a9", "\xC3\xA9"},
        {TransformAction::convert_hex_to_ascii, " \n", ""},
    });
    // Form feed is skipped above, but vertical tab is refused. A bad character is quoted whole, so
    // é appears with both of its bytes.
    expect_action_failures({
        {TransformAction::convert_hex_to_ascii, "486", "Hex string has an odd number of nibbles."},
        {TransformAction::convert_hex_to_ascii, "0x48", "Invalid hex character: 'x'"},
        {TransformAction::convert_hex_to_ascii, "48\v69", "Invalid hex character: '\v'"},
        {TransformAction::convert_hex_to_ascii, "48\xC3\xA9", "Invalid hex character: '\xC3\xA9'"},
        {TransformAction::convert_hex_to_ascii, "FF", "Hex decoded to non-UTF-8 bytes: invalid utf-8 sequence of 1 bytes from index 0"},
    });
}

}  // namespace
}  // namespace vornalith::transform

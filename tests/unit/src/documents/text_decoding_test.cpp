/*
 * Tests of how file bytes become UTF-8 text and how text goes back to bytes. Detection either
 * decodes a file, refuses it with a message or asks the user to choose an encoding; decoding with
 * a chosen encoding explains a mismatch. The Windows-1252 and UTF-16 codecs are checked by round
 * trips and against ICU as an independent reference, with fixed random seeds so that failures
 * repeat. Line-ending detection is tested last, on text that is already decoded.
 */
#include "documents/io/codecs.h"
#include "documents/io/text_decoding.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <optional>
#include <random>
#include <string>

#include "text/unicode.h"

namespace vornalith {
namespace {

using namespace std::string_literals;

// Puts a zero byte beside each character, after it for little endian and before it for big endian.
// This is right for ASCII only, where the high byte of the UTF-16 unit is zero.
std::string utf16(std::string_view ascii, bool little_endian) {
    std::string out;
    for (char c : ascii) {
        out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

// A case sets one of text, message and choice, and that decides which branch of the loop checks
// it. The encoding is compared only when text is set.
struct DetectCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> text;  // decoded text, when the read succeeds
    DocumentEncoding encoding = DocumentEncoding::Utf8;
    std::optional<std::string> message;
    std::optional<EncodingChoiceRequired> choice;
};

TEST(Detection, FollowsTheRulesInOrder) {
    // The bytes E9, EF, 93 and 94 stand alone between ASCII letters, so this is not valid UTF-8,
    // but all of them are defined in Windows-1252.
    const std::string latin = "caf\xE9 au lait, na\xEFve \x93quoted\x94\n";
    const std::string text = "A plain line of text\n"s;
    // Order matters where signatures overlap: the UTF-32 LE mark FF FE 00 00 begins with the
    // UTF-16 LE mark FF FE, so it has to be tested first. The two VT cases put the limit for
    // control characters between 4 and 6 in 100 bytes. Literals with zero bytes carry the s
    // suffix, since a plain literal would end at the first zero.
    const DetectCase cases[] = {
        {"empty file", "", ""s, DocumentEncoding::Utf8},
        {"utf-8 bom alone", "\xEF\xBB\xBF", ""s, DocumentEncoding::Utf8Bom},
        {"utf-8 bom", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"s, DocumentEncoding::Utf8Bom},
        {"utf-16le bom alone", "\xFF\xFE", ""s, DocumentEncoding::Utf16Le},
        {"utf-16le bom", "\xFF\xFE" + utf16("hi", true) + "\xAC\x20"s, "hi\xE2\x82\xAC"s, DocumentEncoding::Utf16Le},
        {"utf-16be bom", "\xFE\xFF" + utf16("hi", false) + "\xD8\x3D\xDE\x00"s, "hi\xF0\x9F\x98\x80"s,
         DocumentEncoding::Utf16Be},
        {"utf-32le bom beats utf-16le", "\xFF\xFE\x00\x00h\x00\x00\x00"s, {}, {}, "UTF-32 files are not supported."},
        {"utf-32be bom", "\x00\x00\xFE\xFF\x00\x00\x00h"s, {}, {}, "UTF-32 files are not supported."},
        {"utf-16le bom, odd length", "\xFF\xFEh\x00i"s, {}, {}, "UTF-16 input has an incomplete trailing code unit."},
        {"utf-16le bom, trailing high surrogate", "\xFF\xFEh\x00\x00\xD8"s, {}, {},
         "UTF-16 input contains an unpaired surrogate."},
        {"utf-16le without bom", utf16(text, true), {}, {}, {},
         EncodingChoiceRequired{DocumentEncoding::Utf16Le, EncodingChoiceReason::BomlessUtf16}},
        {"utf-16be without bom", utf16(text, false), {}, {}, {},
         EncodingChoiceRequired{DocumentEncoding::Utf16Be, EncodingChoiceReason::BomlessUtf16}},
        {"one zero byte", "\0"s, {}, {}, "This appears to be a binary file, not a text document."},
        {"png header", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, {}, {}, "This appears to be a binary file, not a text document."},
        {"4 VT in 100 bytes", std::string(4, '\v') + std::string(96, 'a'), std::string(4, '\v') + std::string(96, 'a'),
         DocumentEncoding::Utf8},
        {"6 VT in 100 bytes", std::string(6, '\v') + std::string(94, 'a'), {}, {},
         "This appears to be a binary file, not a text document."},
        {"utf-8", "na\xC3\xAFve \xE2\x82\xAC\n", "na\xC3\xAFve \xE2\x82\xAC\n"s, DocumentEncoding::Utf8},
        {"windows-1252", latin, {}, {}, {},
         EncodingChoiceRequired{DocumentEncoding::Windows1252, EncodingChoiceReason::LegacySingleByte}},
        {"windows-1252 with an undefined byte", latin + "\x81", {}, {},
         "The file's character encoding is unsupported or invalid."},
        {"overlong utf-8 is no utf-8", "a\xC0\xAF", {}, {}, {},
         EncodingChoiceRequired{DocumentEncoding::Windows1252, EncodingChoiceReason::LegacySingleByte}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeResult result = detect_and_decode(c.bytes);
        if (c.text) {
            EXPECT_TRUE(std::holds_alternative<DecodedText>(result));
            // The check is repeated as a plain condition because std::get throws on the wrong
            // alternative. Moving on with continue, where an ASSERT would end the test, lets the
            // remaining cases run.
            if (!std::holds_alternative<DecodedText>(result)) continue;
            EXPECT_EQ(std::get<DecodedText>(result).text, *c.text);
            EXPECT_EQ(std::get<DecodedText>(result).encoding, c.encoding);
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<ReadFileError>(result));
        if (!std::holds_alternative<ReadFileError>(result)) continue;
        const auto& error = std::get<ReadFileError>(result);
        // An error carries either a message or a request to choose an encoding; a case without a
        // message expects the request, with both the suggested encoding and the reason.
        if (c.message) {
            EXPECT_NE(error.message_text(), nullptr);
            if (!error.message_text()) continue;
            EXPECT_EQ(*error.message_text(), *c.message);
        } else {
            EXPECT_TRUE(std::holds_alternative<EncodingChoiceRequired>(error.value));
            if (!std::holds_alternative<EncodingChoiceRequired>(error.value)) continue;
            EXPECT_EQ(std::get<EncodingChoiceRequired>(error.value), *c.choice);
        }
    }
}

TEST(Detection, ErrorRecordWireForms) {
    // Comparing the dumped string fixes the key names, their order and the spelling of the values,
    // which a reader of this record depends on.
    EXPECT_EQ(ReadFileError::message("File read cancelled.").to_json().dump(),
              R"({"kind":"error","message":"File read cancelled."})");
    const ReadFileError choice{EncodingChoiceRequired{DocumentEncoding::Windows1252, EncodingChoiceReason::LegacySingleByte}};
    EXPECT_EQ(choice.to_json().dump(),
              R"({"kind":"encodingChoiceRequired","suggestedEncoding":"windows-1252","reason":"legacySingleByte"})");
}

TEST(ChosenEncoding, DecodesOrExplainsTheMismatch) {
    struct Case {
        std::string bytes;
        DocumentEncoding encoding;
        std::string expected;  // the text, or the message when `fails`
        bool fails;
    };
    // The literals after a BOM are split because a hex escape takes every hex digit that follows:
    // "\xBFabc" would be read as one escape. A missing BOM is accepted for UTF-8 with BOM, but a
    // BOM that contradicts the choice is refused. The UTF-32 mark is refused even for
    // Windows-1252, where almost any byte could be decoded.
    const Case cases[] = {
        {"\xEF\xBB\xBF" "abc", DocumentEncoding::Utf8, "This file has a UTF-8 BOM. Reopen it as UTF-8 with BOM.", true},
        {"ab\xFF", DocumentEncoding::Utf8, "The file is not valid UTF-8.", true},
        {"abc", DocumentEncoding::Utf8Bom, "abc", false},
        {"\xEF\xBB\xBF" "ab\xFF", DocumentEncoding::Utf8Bom, "The file is not valid UTF-8.", true},
        {"\xFE\xFF\x00h", DocumentEncoding::Utf16Le, "The file has a UTF-16 BE BOM, not UTF-16 LE.", true},
        {"\xFF\xFEh\x00", DocumentEncoding::Utf16Be, "The file has a UTF-16 LE BOM, not UTF-16 BE.", true},
        {utf16("plain", true), DocumentEncoding::Utf16Le, "plain", false},
        {"\xFF\xFE" + utf16("bom", true), DocumentEncoding::Utf16Le, "bom", false},
        {"\xDC\x00\xD8\x00"s, DocumentEncoding::Utf16Be, "UTF-16 input contains an unpaired surrogate.", true},
        {"caf\xE9 \x80", DocumentEncoding::Windows1252, "caf\xC3\xA9 \xE2\x82\xAC", false},
        {"a\x9D", DocumentEncoding::Windows1252, "The file contains bytes that are undefined in Windows-1252.", true},
        {"\x00\x00\xFE\xFF"s, DocumentEncoding::Windows1252, "UTF-32 files are not supported.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto result = decode_with_encoding(c.bytes, c.encoding);
        EXPECT_EQ(result.ok(), !c.fails);
        // When success and expectation differ there is no matching value or message to read, so
        // the case ends here.
        if (result.ok() == c.fails) continue;
        EXPECT_EQ(c.fails ? result.error() : *result, c.expected);
    }
}

TEST(Windows1252, EveryDefinedByteRoundTrips) {
    std::string all;
    // Leaves out zero and the five bytes that Windows-1252 does not define, so 250 of the 256 byte
    // values are tested.
    for (int b = 1; b < 256; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all.push_back(static_cast<char>(b));
    }
    auto decoded = decode_windows1252(all);
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(is_valid_utf8_document(*decoded));
    // Spot checks against the WHATWG table: 80 is the euro sign, 9F is Y with diaeresis.
    EXPECT_NE(decoded->find("\xE2\x82\xAC"), std::string::npos);
    EXPECT_NE(decoded->find("\xC5\xB8"), std::string::npos);
    // Encoding must give back the same bytes in the same order, so no two bytes may decode to the
    // same character.
    auto encoded = encode_windows1252(*decoded);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded, all);
}

// ICU's converter is an independent reading of the same table for every defined byte.
std::string icu_windows1252(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1252", &status);
    // One Windows-1252 byte becomes one UTF-16 unit; the extra unit leaves room for the
    // terminating zero that ICU writes.
    std::u16string units(bytes.size() + 1, u'\0');
    const int32_t length = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string out;
    // Each unit can be appended as a whole code point because Windows-1252 has no characters
    // beyond U+FFFF, so surrogate pairs do not occur.
    for (int32_t i = 0; i < length; ++i) text::append_utf8(out, units[static_cast<std::size_t>(i)]);
    return out;
}

TEST(Windows1252, AgreesWithIcuAcrossBlockBoundaries) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> any_byte(1, 255);
    std::uniform_int_distribution<int> ascii_run(0, 40);
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
        while (bytes.size() < length) {
            // ASCII runs of 0 to 40 bytes shift the next special byte to changing positions, so it
            // falls inside blocks as well as on their edges.
            bytes.append(static_cast<std::size_t>(ascii_run(random)), 'a');
            int b = any_byte(random);
            // Undefined bytes would make the decoder fail, so they are replaced by 80, the euro
            // sign, which grows to three bytes in UTF-8.
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) b = 0x80;
            bytes.push_back(static_cast<char>(b));
        }
        auto decoded = decode_windows1252(bytes);
        ASSERT_TRUE(decoded.ok());
        ASSERT_EQ(*decoded, icu_windows1252(bytes));
        auto encoded = encode_windows1252(*decoded);
        ASSERT_TRUE(encoded.ok());
        ASSERT_EQ(*encoded, bytes);
        // One undefined byte anywhere is found.
        bytes.insert(bytes.size() / 2, 1, '\x9D');
        EXPECT_FALSE(decode_windows1252(bytes).ok());
    }
}

TEST(Windows1252, DecodedSizeLimitIsExact) {
    // 16 euro signs (three bytes each) and 16 e-acute (two bytes each) among ASCII, in various lanes.
    std::string bytes(kMaxDocumentBytes - 48, 'a');
    // Each euro sign adds two bytes in UTF-8 and each e-acute adds one: 16 * 2 + 16 * 1 = 48. The
    // input is 48 bytes short of the limit, so the decoded text meets it exactly. The strides 7
    // and 5 are odd, which spreads the bytes over different lanes.
    for (std::size_t i = 0; i < 16; ++i) {
        bytes[1000 + i * 7] = '\x80';
        bytes[5000 + i * 5] = '\xE9';
    }
    auto at_limit = decode_windows1252(bytes);
    ASSERT_TRUE(at_limit.ok()) << at_limit.error();
    EXPECT_EQ(at_limit->size(), kMaxDocumentBytes);
    at_limit = Failure{""};  // frees the 200 MB before the next decode
    // One more ASCII byte takes the decoded size to the limit plus one, the smallest size that
    // must be refused.
    bytes.push_back('a');
    auto over = decode_windows1252(bytes);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), kDecodedTooLarge);
}

TEST(Windows1252, EncoderRefusesWhatItCannotWriteOrReadBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xE4\xB8\xAD", "'\xE4\xB8\xAD'"},      // a CJK character, shown as itself
        {"\xC4\x80", "'\xC4\x80'"},              // A with macron
        {"e\xCC\x81", "'\\u{301}'"},             // a combining mark
        {"\xC2\x80", "'\\u{80}'"},               // a C1 control without a windows-1252 byte
        {"\xC2\x81", "'\\u{81}'"},               // sits on an undefined byte: unreadable later
        {"\xC2\x8D", "'\\u{8d}'"},
        {"\xC2\x8F", "'\\u{8f}'"},
        {"\xC2\x90", "'\\u{90}'"},
        {"\xC2\x9D", "'\\u{9d}'"},
        {"\xE2\x80\xA8", "'\\u{2028}'"},         // line separator
    };
    for (const auto& [text, shown] : cases) {
        // The good prefix "ok " shows that one bad character refuses the whole text, not just a
        // text that begins with it.
        auto result = encode_windows1252("ok " + text);
        EXPECT_FALSE(result.ok()) << shown;
        if (result.ok()) continue;
        EXPECT_EQ(result.error(), "Character " + shown + " cannot be represented in Windows-1252. Nothing was saved.");
    }
}

TEST(Utf16, EncodesLikeIcuAndDecodesBack) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> run(0, 40);
    // Starts above ASCII, which the runs already supply, and reaches the last code point, so that
    // both single units and surrogate pairs occur.
    std::uniform_int_distribution<char32_t> other(0x80, 0x10FFFF);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        while (text.size() < 200) {
            text.append(static_cast<std::size_t>(run(random)), static_cast<char>('a' + round % 26));
            char32_t cp = other(random);
            // Surrogates are not characters and have no valid UTF-8 form, so they are replaced by
            // e-acute.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xE9;
            text::append_utf8(text, cp);
        }
        const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
        for (bool little_endian : {true, false}) {
            std::string expected;
            // length() counts UTF-16 units, not characters, so a character beyond U+FFFF passes
            // through this loop as two units. The euro sign, 20AC, gives low AC and high 20,
            // written AC 20 in little endian and 20 AC in big endian.
            for (int32_t i = 0; i < units.length(); ++i) {
                const char16_t unit = units.charAt(i);
                const char low = static_cast<char>(unit & 0xFF);
                const char high = static_cast<char>(unit >> 8);
                expected += little_endian ? std::string{low, high} : std::string{high, low};
            }
            // The encoder appends, so what is already in the buffer must survive. The four bytes
            // also mean that the output does not start at offset zero.
            std::string encoded = "head";
            append_utf16(text, little_endian, encoded);
            ASSERT_EQ(encoded, "head" + expected);
            auto decoded = decode_utf16_text(expected, little_endian);
            ASSERT_TRUE(decoded.ok());
            ASSERT_EQ(*decoded, text);
        }
    }
}

TEST(LineEndings, MajorityOfTheFirstThousandBreaks) {
    // Over the whole text CRLF would win by 2000 to 1000. Only the first thousand breaks count,
    // and those are all LF, so the answer is LF.
    std::string lf_then_crlf;
    for (int i = 0; i < 1000; ++i) lf_then_crlf += "x\n";
    for (int i = 0; i < 2000; ++i) lf_then_crlf += "x\r\n";
    // The fallback is used only when there is no break at all. With two breaks of each kind the
    // kind that comes first wins: both such cases have LF as fallback, yet the one that begins
    // with CRLF gives CRLF. A lone CR counts as LF. In the last case that makes one LF against two
    // CRLF.
    const struct {
        std::string text;
        LineEnding fallback;
        LineEnding expected;
    } cases[] = {
        {"", LineEnding::Crlf, LineEnding::Crlf},
        {"no break", LineEnding::Crlf, LineEnding::Crlf},
        {"no break", LineEnding::Lf, LineEnding::Lf},
        {lf_then_crlf, LineEnding::Crlf, LineEnding::Lf},
        {"a\nb\nc\r\nd\r\n", LineEnding::Lf, LineEnding::Lf},
        {"a\r\nb\r\nc\nd\n", LineEnding::Lf, LineEnding::Crlf},
        {"a\r\nb\nc\r\n", LineEnding::Lf, LineEnding::Crlf},
        {"only a lone cr\rhere", LineEnding::Crlf, LineEnding::Lf},
        {"a\r\r\nb\r\n", LineEnding::Lf, LineEnding::Crlf},  // the lone CR counts once as LF
    };
    for (const auto& c : cases) {
        // The label is cut to 40 characters because one of the texts is 8000 bytes long.
        EXPECT_EQ(detect_line_ending(c.text, c.fallback), c.expected) << c.text.substr(0, 40);
    }
}

}  // namespace
}  // namespace vornalith

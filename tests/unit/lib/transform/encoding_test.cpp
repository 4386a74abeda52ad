/*
 * Checks the Base64, HTML entity, gzip and JWT actions, mostly as tables of action, input, result
 * and message, where a row with an empty message carries its error sentence in the result column.
 * Codec functions are also called directly where a table row cannot reach: round trips over raw
 * bytes, the entity table itself and the gzip output limit. Gzip inputs are built with zlib here,
 * so the decoder also meets members that the encoder under test does not write. The last tests
 * check cancellation and the spacing of progress reports.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>

#include "action_cases.h"
#include "actions/gzip_codec.h"
#include "actions/html_entities.h"
#include "transform/actions/base64.h"

namespace vornalith::transform {
namespace {

using actions::Base64Alphabet;
using actions::Base64Padding;
using testing::expect_action_cases;
using testing::run_action;
using A = TransformAction;
using namespace std::string_literals;

// Whitespace is trimmed at the ends, U+00A0 included, but not inside: in "aGVs\nbG8=" the newline
// is symbol 10 at offset 4. "aGl=" fails because 'l' is value 37 (100101) and its two low bits,
// which no output byte uses, are not zero; 'k' is 36 and passes. Five symbols fail since a single
// left-over symbol holds only 6 bits. The standard decoder insists on padding, while the URL-safe
// one takes "aGk" and "aGk=" alike.
TEST(Base64Actions, PaddingWhitespaceAndErrors) {
    expect_action_cases({
        {A::encoding_base64_encode, "hi", "aGk=", "Encoded to Base64."},
        {A::encoding_base64_encode, "\xff\xfe\xfd\u00e9", "//79w6k=", "Encoded to Base64."},
        {A::encoding_base64_encode, "", "", "Text is already valid Base64."},
        {A::encoding_base64url_encode, "hi", "aGk", "Encoded to Base64URL."},
        {A::encoding_base64url_encode, "\xff\xfe\xfd\u00e9", "__79w6k", "Encoded to Base64URL."},
        {A::encoding_base64_decode, "aGk=", "hi", "Decoded from Base64."},
        {A::encoding_base64_decode, " \n\taGVsbG8=\r\n\u00a0", "hello", "Decoded from Base64."},
        {A::encoding_base64_decode, "aGk", "Invalid Base64: Invalid padding", ""},
        {A::encoding_base64_decode, "aGk==", "Invalid Base64: Invalid padding", ""},
        {A::encoding_base64_decode, "aGVs\nbG8=", "Invalid Base64: Invalid symbol 10, offset 4.", ""},
        {A::encoding_base64_decode, "aG=k", "Invalid Base64: Invalid symbol 61, offset 2.", ""},
        {A::encoding_base64_decode, "aGVsb", "Invalid Base64: Invalid input length: 5", ""},
        {A::encoding_base64_decode, "aGl=", "Invalid Base64: Invalid last symbol 108, offset 2.", ""},
        {A::encoding_base64_decode, "__79", "Invalid Base64: Invalid symbol 95, offset 0.", ""},
        {A::encoding_base64_decode, "/w==", "Base64 decoded to non-UTF-8 bytes: invalid utf-8 sequence of 1 bytes from index 0", ""},
        {A::encoding_base64_decode, "", "", "Text is already decoded."},
        {A::encoding_base64url_decode, "aGk", "hi", "Decoded from Base64URL."},
        {A::encoding_base64url_decode, "aGk=", "hi", "Decoded from Base64URL."},
        {A::encoding_base64url_decode, "w6k", "\u00e9", "Decoded from Base64URL."},
        {A::encoding_base64url_decode, "aGk+", "Invalid Base64URL: Invalid symbol 43, offset 3.", ""},
        {A::encoding_base64url_decode, "4pyT4g", "Base64URL decoded to non-UTF-8 bytes: incomplete utf-8 byte sequence from index 3", ""},
        {A::encoding_base64url_decode, "", "", "Text is already decoded."},
    });
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    std::string bytes;
    // 37 is odd, so the first 256 steps modulo 256 give each byte value exactly once before the
    // pattern repeats.
    for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>((i * 37) & 0xFF));
    for (std::size_t length = 0; length < 70; ++length) {
        // Part lengths run 0, 7, 14 up to 483, which covers all three remainders modulo 3 and so
        // each padding case. The view stays valid because bytes is not changed after the loop
        // above.
        const std::string_view part(bytes.data(), length * 7 % bytes.size());
        for (auto alphabet : {Base64Alphabet::standard, Base64Alphabet::url_safe}) {
            for (auto padding : {Base64Padding::required, Base64Padding::refused}) {
                const std::string encoded = actions::base64_encode(part, alphabet, padding);
                auto decoded = actions::base64_decode(encoded, alphabet, padding);
                // The streamed operands are evaluated only when the expectation fails, so error()
                // is not called on a good result.
                EXPECT_TRUE(decoded.ok()) << encoded << ": " << decoded.error();
                // EXPECT_TRUE does not stop the test, so value() needs its own guard.
                if (decoded.ok()) EXPECT_EQ(decoded.value(), part) << encoded;
            }
        }
    }
}

// Decoding makes one pass, so "&amp;lt;" ends as "&lt;" and not "<". 4294967361 is 2^32 + 65: a
// 32-bit accumulator that wrapped would turn it into "A", but the reference has to stay as
// written. "&#0;" yields a real NUL byte, which is why that expected text carries the s suffix; a
// plain literal would end there.
TEST(HtmlEntityActions, EncodeAndDecode) {
    expect_action_cases({
        {A::encoding_html_encode, "<a href='x'>&</a>", "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;", "Encoded HTML entities."},
        {A::encoding_html_encode, "caf\u00e9 \"q\"", "caf\u00e9 &quot;q&quot;", "Encoded HTML entities."},
        {A::encoding_html_encode, "plain", "plain", "No HTML-sensitive characters needed encoding."},
        // One pass; surrogates, references without ";" and unknown names stay.
        {A::encoding_html_decode, "&amp;lt; &#65; &#x1F600; &#xD800; &copy &nosuch;", "&lt; A \U0001F600 &#xD800; &copy &nosuch;",
         "Decoded HTML entities."},
        {A::encoding_html_decode, "&#X41;&#+66;&#0;&#;&#x;&#x110000;&#4294967361;", "AB\0"s "&#;&#x;&#x110000;&#4294967361;",
         "Decoded HTML entities."},
        {A::encoding_html_decode, "&a&amp;&NotNestedGreaterGreater;&fjlig;", "&a&\u2aa2\u0338fj", "Decoded HTML entities."},
        {A::encoding_html_decode, "AT&T; x & y", "AT&T; x & y", "No HTML entities were found."},
        {A::encoding_html_decode, "", "", "No HTML entities were found."},
    });
}

TEST(HtmlEntities, GeneratedTableIsTheWholeStandardTable) {
    const auto references = actions::named_character_references();
    // 2125 names end in a semicolon, which leaves 106 that are also known without one.
    EXPECT_EQ(references.size(), 2231u);
    EXPECT_EQ(std::count_if(references.begin(), references.end(), [](const auto& r) { return r.name.back() == ';'; }),
              2125);
    EXPECT_TRUE(std::is_sorted(references.begin(), references.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    // The picks cover a name with and without its semicolon, a 32-character name, a character
    // beyond the 16-bit range and "bne;", which stands for two code points.
    const std::pair<std::string_view, std::string_view> known[] = {
        {"amp;", "&"}, {"amp", "&"}, {"AElig;", "\u00c6"}, {"nbsp;", "\u00a0"}, {"bne;", "=\u20e5"},
        {"CounterClockwiseContourIntegral;", "\u2233"}, {"Afr;", "\U0001D504"}, {"zwnj;", "\u200c"},
    };
    for (const auto& [name, characters] : known) {
        const auto* reference = actions::find_named_character_reference(name);
        EXPECT_NE(reference, nullptr) << name;
        // EXPECT_NE lets the test go on, so a missing name must be skipped here before it is
        // dereferenced.
        if (!reference) continue;
        EXPECT_EQ(reference->characters, characters) << name;
    }
    EXPECT_EQ(actions::find_named_character_reference("nosuch;"), nullptr);
    // The whole name has to match; "copy;" as a prefix is not enough.
    EXPECT_EQ(actions::find_named_character_reference("copy;x"), nullptr);
}

// Base64 of raw bytes compressed by zlib's own gzip writer, for members with optional header fields.
std::string base64_gzip_with_name(std::string_view data) {
    // Zeroing leaves the allocator fields null, which makes zlib use its default allocator.
    z_stream zs{};
    // A window size of 31 is 15 + 16: the full 32 KiB window, with a gzip wrapper instead of a
    // zlib one.
    deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    // The header keeps only a pointer to this array, so it has to live until deflate has written
    // the header. It is a mutable array because the field is not const.
    char name[] = "notes.txt";
    header.name = reinterpret_cast<Bytef*>(name);
    // Must come after the init call and before the first deflate, or the name would not be
    // written. It also precedes deflateBound, so the bound can count the name.
    deflateSetHeader(&zs, &header);
    // Room for everything at once, since the single Z_FINISH call below is not repeated for more
    // output.
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    // The const_cast only satisfies the type of next_in; deflate reads the input and does not
    // write to it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return actions::base64_encode(out, Base64Alphabet::standard, Base64Padding::required);
}

TEST(GzipActions, FixedHeaderAndRoundTrip) {
    // 200,016 bytes in all: multi-byte characters at the front, a long run that compresses well,
    // and a CRLF that must come back unchanged.
    const std::string text = "caf\u00e9 \U0001F600 " + std::string(200000, 'x') + "\r\nend";
    testing::TestContext compress(text);
    const TransformOutcome packed = compress.run(A::encoding_gzip_to_base64);
    ASSERT_EQ(packed.kind, TransformOutcome::Kind::text) << packed.message;
    EXPECT_EQ(packed.message, "Compressed text to Base64-encoded gzip.");
    auto member = actions::base64_decode(packed.text, Base64Alphabet::standard, Base64Padding::required);
    ASSERT_TRUE(member.ok());
    // Flags and modification time are zero, so equal text gives equal bytes whenever it is
    // compressed. The s suffix keeps the embedded zero bytes in the expected string.
    EXPECT_EQ(member.value().substr(0, 10), "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff"s);
    // Four pieces of 64 KiB: progress 0 is never reached, the first report is the first piece.
    ASSERT_FALSE(compress.progress.empty());
    EXPECT_EQ(compress.progress.front(), std::make_pair(std::uint32_t{65536}, static_cast<std::uint32_t>(text.size())));
    EXPECT_EQ(compress.progress.back().first, text.size());

    // The added newline and spaces show that surrounding whitespace is trimmed before decoding.
    const TransformOutcome unpacked = run_action(A::encoding_gzip_from_base64, "\n" + packed.text + "  ");
    EXPECT_EQ(unpacked.text, text);
    EXPECT_EQ(unpacked.message, "Decompressed Base64-encoded gzip text.");
    // Here a zero-terminated file name sits between the ten fixed header bytes and the data, so
    // the decoder has to skip a field of variable length.
    EXPECT_EQ(run_action(A::encoding_gzip_from_base64, base64_gzip_with_name("named member")).text, "named member");
    // Bytes after the first member are ignored.
    auto two = actions::base64_decode(base64_gzip_with_name("one"), Base64Alphabet::standard, Base64Padding::required);
    const std::string trailing = actions::base64_encode(two.value() + "garbage", Base64Alphabet::standard, Base64Padding::required);
    EXPECT_EQ(run_action(A::encoding_gzip_from_base64, trailing).text, "one");
}

TEST(GzipActions, BrokenMembersFailWithOneSentence) {
    auto member = actions::base64_decode(base64_gzip_with_name("hello hello hello"), Base64Alphabet::standard,
                                         Base64Padding::required)
                      .value();
    auto encode = [](const std::string& bytes) {
        return actions::base64_encode(bytes, Base64Alphabet::standard, Base64Padding::required);
    };
    std::string bad_magic = member;
    bad_magic[0] = 'x';
    std::string bad_crc = member;
    // The member ends in four CRC bytes and four length bytes, so size - 6 is the third CRC byte.
    // The deflate data stays valid, and only the checksum comparison can notice the flipped bit.
    bad_crc[bad_crc.size() - 6] ^= 1;
    // Dropping 3 bytes cuts into the 8-byte trailer, so complete data with an incomplete trailer
    // is still refused. The 14-byte case is a valid header followed by 0xFF, whose low three bits
    // mark a final block of the reserved type 3. Its explicit length is needed because the literal
    // contains zero bytes.
    expect_action_cases({
        {A::encoding_gzip_from_base64, "not base64!", "Invalid Base64 gzip input: Invalid symbol 32, offset 3.", ""},
        {A::encoding_gzip_from_base64, encode(bad_magic), "Gzip decompression failed: invalid gzip header", ""},
        {A::encoding_gzip_from_base64, encode(bad_crc),
         "Gzip decompression failed: corrupt gzip stream does not have a matching checksum", ""},
        {A::encoding_gzip_from_base64, encode(member.substr(0, member.size() - 3)),
         "Gzip decompression failed: unexpected end of file", ""},
        {A::encoding_gzip_from_base64, encode(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff", 14)),
         "Gzip decompression failed: corrupt deflate stream", ""},
        {A::encoding_gzip_from_base64, base64_gzip_with_name("\xff\xfe"),
         "Gzip decompressed to non-UTF-8 bytes: invalid utf-8 sequence of 1 bytes from index 0", ""},
        {A::encoding_gzip_from_base64, "", "", "Text is already decompressed."},
    });
    const TransformOutcome empty = run_action(A::encoding_gzip_to_base64, "");
    // Empty text still becomes a complete member of 20 bytes: ten of header, two for an empty
    // deflate block and eight of zero trailer. Empty input to the decompressor, by contrast, is
    // returned as it is.
    EXPECT_EQ(empty.text, "H4sIAAAAAAAA/wMAAAAAAAAAAAA=");
}

TEST(GzipActions, BombStopsAtTheLimit) {
    // 300 MB of zeros compress to about 300 KB; decompression must stop just past 200 MiB.
    std::string zeros(1 << 20, '\0');
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string member(1 << 20, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(member.data());
    zs.avail_out = static_cast<uInt>(member.size());
    // The same 1 MiB buffer is fed 300 times, so the test never holds the expanded data. deflate
    // advances next_in and lowers avail_in, hence both are set again each round; only the last
    // round finishes the member and writes its trailer.
    for (int i = 0; i < 300; ++i) {
        zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
        zs.avail_in = static_cast<uInt>(zeros.size());
        deflate(&zs, i == 299 ? Z_FINISH : Z_NO_FLUSH);
    }
    member.resize(zs.total_out);
    deflateEnd(&zs);
    // Calls the codec directly with a cancel check that stays false and a progress callback that
    // does nothing, so only the size limit can end the run early.
    const auto bomb = actions::gzip_decompress(member, [] { return false; }, [](std::uint64_t, std::uint64_t) {});
    ASSERT_FALSE(bomb.ok());
    EXPECT_EQ(bomb.error(), "Gzip output exceeds the 200 MB safety limit.");
}

TEST(JwtAction, DecodesWithoutVerifying) {
    // {"alg":"HS256","typ":"JWT"} . {"sub":"1","n":[1,2.5,null],"e":{}} . signature
    const std::string header = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9";
    // The raw literal holds an escaped quote and a non-ASCII letter. The output must escape the
    // quote again and leave the letter as UTF-8.
    const std::string payload = actions::base64_encode(R"({"sub":"1","n":[1,2.5,null],"e":{},"q":"\"é"})",
                                                       Base64Alphabet::url_safe, Base64Padding::refused);
    // Keys keep the order of the token ("sub", "n", "e", "q") and are not sorted. The signature is
    // copied as text, without being decoded.
    const std::string decoded =
        "{\n  \"header\": {\n    \"alg\": \"HS256\",\n    \"typ\": \"JWT\"\n  },\n  \"payload\": {\n    \"sub\": \"1\",\n"
        "    \"n\": [\n      1,\n      2.5,\n      null\n    ],\n    \"e\": {},\n    \"q\": \"\\\"\u00e9\"\n  },\n"
        "  \"signature\": \"sig-_x\"\n}";
    // Segments are counted before any is decoded: "a.b.c.d" gets the segment error although "a" is
    // not valid Base64 either. The signature may be empty as long as its dot is there, but an
    // empty header is refused. "MQ==" decodes to 1, so padding is accepted and the payload need
    // not be an object. "bm90IGpzb24" decodes to "not json", which fails at its second letter
    // because 'n' can only begin null.
    expect_action_cases({
        {A::encoding_jwt_decode, " " + header + "." + payload + ".sig-_x\n", decoded, "Decoded JWT without verifying its signature."},
        {A::encoding_jwt_decode, header + ".MQ==.", "{\n  \"header\": {\n    \"alg\": \"HS256\",\n    \"typ\": \"JWT\"\n  },\n"
                                                   "  \"payload\": 1,\n  \"signature\": \"\"\n}",
         "Decoded JWT without verifying its signature."},
        {A::encoding_jwt_decode, "abc", "Invalid JWT: missing payload segment.", ""},
        {A::encoding_jwt_decode, "", "Invalid JWT: missing payload segment.", ""},
        {A::encoding_jwt_decode, "a.b", "Invalid JWT: missing signature segment.", ""},
        {A::encoding_jwt_decode, "a.b.c.d", "Invalid JWT: expected exactly three compact segments.", ""},
        {A::encoding_jwt_decode, "." + payload + ".s", "Invalid JWT: expected exactly three compact segments.", ""},
        {A::encoding_jwt_decode, header + ".a*b.s", "Invalid JWT payload encoding: Invalid symbol 42, offset 1.", ""},
        {A::encoding_jwt_decode, "bm90IGpzb24." + payload + ".s", "Invalid JWT header JSON: "
         "parse error at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'", ""},
    });
}

TEST(EncodingActions, CancelledRunGivesNoText) {
    for (A action : {A::encoding_base64_encode, A::encoding_base64_decode, A::encoding_html_encode,
                     A::encoding_html_decode, A::encoding_gzip_to_base64, A::encoding_gzip_from_base64,
                     A::encoding_jwt_decode}) {
        // This is valid Base64 but neither a gzip member nor a JWT, so for those two decoders the
        // cancel has to win over the input error.
        testing::TestContext context("aGk=");
        context.cancelled = true;
        EXPECT_EQ(context.run(action).message, "Transformation cancelled.") << action_identifier(action);
    }
}

TEST(EncodingActions, HtmlEncodeReportsAboutAHundredSteps) {
    testing::TestContext context(std::string(100000, '<'));
    context.run(A::encoding_html_encode);
    // A hundredth of the input is 1000 characters, so reports come at 0, 1000, 2000 and so on. The
    // check is an ASSERT because progress[1] is read below.
    ASSERT_GE(context.progress.size(), 100u);
    EXPECT_LE(context.progress.size(), 101u);
    EXPECT_EQ(context.progress.front(), std::make_pair(0u, 100000u));
    EXPECT_EQ(context.progress[1].first, 1000u);
}

}  // namespace
}  // namespace vornalith::transform

/*
 * Runs the digest actions on short and long inputs and checks the hex text, message and level,
 * plus the progress pairs recorded by a TestContext. Fixed answers pin the algorithms; the longer
 * inputs pin the walk over the text in 4096-byte blocks, with throttled reports and cancellation
 * noticed along the way. The expected pairs and bounds are derived from that block size, so
 * changing it means working them out again.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_context.h"

namespace vornalith::transform {
namespace {

using testing::TestContext;
using testing::run_action;

struct DigestCase {
    TransformAction action;
    std::string input;
    const char* expected;
};

// Known answers from FIPS 180-4's examples, RFC 1321's test suite and the CRC-32 check value.
TEST(Digests, KnownAnswers) {
    // At 56 bytes this leaves no room in a 64-byte hash block for the padding byte and the 8-byte
    // length (56 + 1 + 8 = 65), so SHA-1 and SHA-256 must spill into a second block.
    const std::string two_block = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // 244 pieces of 4096 bytes and a rest of 576, so the hash state has to carry over between
    // pieces.
    const std::string million_a(1000000, 'a');
    const DigestCase cases[] = {
        {TransformAction::hash_sha_256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {TransformAction::hash_sha_256, "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {TransformAction::hash_sha_256, two_block,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {TransformAction::hash_sha_256, million_a,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {TransformAction::hash_sha_512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {TransformAction::hash_sha_512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {TransformAction::hash_sha_1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {TransformAction::hash_sha_1, two_block, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {TransformAction::hash_md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {TransformAction::hash_md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {TransformAction::hash_md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {TransformAction::checksum_crc32, "abc", "352441c2"},
        {TransformAction::checksum_crc32, "123456789", "cbf43926"},
        {TransformAction::checksum_crc32, "", "00000000"},
        {TransformAction::checksum_crc32, "a", "e8b7be43"},
    };
    for (const auto& c : cases) {
        const auto outcome = run_action(c.action, c.input);
        EXPECT_EQ(outcome.kind, TransformOutcome::Kind::text);
        EXPECT_EQ(outcome.text, c.expected) << action_identifier(c.action) << " of "
                                            << c.input.substr(0, 20);
        EXPECT_EQ(outcome.level, MessageLevel::success);
    }
}

TEST(Digests, MessagesAndExactBytes) {
    EXPECT_EQ(run_action(TransformAction::hash_sha_1, "x").message, "Generated legacy SHA-1 digest.");
    EXPECT_EQ(run_action(TransformAction::checksum_crc32, "x").message, "Generated CRC32 checksum.");
    // A trailing newline counts as input, and below CRLF must not be folded into LF.
    EXPECT_NE(run_action(TransformAction::hash_sha_256, "a\n").text,
              run_action(TransformAction::hash_sha_256, "a").text);
    EXPECT_NE(run_action(TransformAction::hash_sha_256, "a\r\nb").text,
              run_action(TransformAction::hash_sha_256, "a\nb").text);
}

TEST(Digests, ReportProgressBeforeEachBlock) {
    TestContext test(std::string(10000, 'x'));
    test.run(TransformAction::hash_sha_256);
    // Each pair is the end offset of a block and the total; the last block is cut to the remaining
    // 1808 bytes.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {4096, 10000}, {8192, 10000}, {10000, 10000}};
    EXPECT_EQ(test.progress, expected);

    TestContext empty("");
    empty.run(TransformAction::hash_md5);
    EXPECT_TRUE(empty.progress.empty());
}

TEST(Digests, LargeTextReportsAboutAHundredTimes) {
    // A hundredth of this total is 40,960 bytes, or ten blocks, so about one block in ten reports.
    TestContext test(std::string(4096 * 1000, 'x'));
    test.run(TransformAction::checksum_crc32);
    EXPECT_GE(test.progress.size(), 90u);
    EXPECT_LE(test.progress.size(), 101u);
}

TEST(Digests, CancelStopsBeforeTheNextBlock) {
    for (const auto action : {TransformAction::hash_sha_512, TransformAction::checksum_crc32}) {
        TestContext test(std::string(4096 * 300, 'x'));
        // This replaces the reporter, so it has to record the pair itself. Raising the flag inside
        // the first report makes the cancel land in mid-run.
        test.reporter = [&](std::uint32_t current, std::uint32_t total) {
            test.progress.emplace_back(current, total);
            test.cancelled = true;
        };
        const auto outcome = test.run(action);
        EXPECT_TRUE(outcome.is_failed());
        EXPECT_EQ(outcome.message, "Transformation cancelled.");
        EXPECT_EQ(test.progress.size(), 1u);

        // With a single short block, the flag must be looked at before the first block too.
        TestContext before("abc");
        before.cancelled = true;
        EXPECT_EQ(before.run(action).message, "Transformation cancelled.");
    }
}

}  // namespace
}  // namespace vornalith::transform

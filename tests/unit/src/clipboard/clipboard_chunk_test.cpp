/*
 * Sends clipboard copies chunk by chunk through the headless app's raw command, and calls the
 * registry directly for the total size limit. A window has one copy in flight: chunk 0 starts it,
 * later chunks must carry the next index, and the final one writes the joined text to the
 * clipboard. Some refusals leave the copy open for another try and others end it. The tests tell
 * them apart by the answer the following chunk gets.
 */
#include <gtest/gtest.h>

#include "app/shell_hooks.h"
#include "clipboard/chunk_registry.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

class ClipboardTest : public AppTest {
protected:
    // Sends one chunk with the index as text, so that malformed numbers reach the command
    // unchanged.
    HeadlessApp::Answer chunk(const std::string& id, const std::string& index, std::string body, bool final = false,
                              const std::string& window = "main") {
        RawRequest raw;
        raw.body = std::move(body);
        raw.headers = {{"X-Vornalith-Copy-Id", id}, {"x-vornalith-copy-index", index},
                       {"x-vornalith-copy-final", final ? "1" : "0"}};
        return app_->invoke_raw("clipboard_write_chunk", std::move(raw), window);
    }
    HeadlessApp::Answer cancel(const std::string& id, const std::string& window = "main") {
        RawRequest raw;
        // The junk index would be refused on a chunk; a cancel must succeed without looking at it.
        raw.headers = {{"x-vornalith-copy-id", id}, {"x-vornalith-copy-cancel", "1"}, {"x-vornalith-copy-index", "junk"}};
        return app_->invoke_raw("clipboard_write_chunk", std::move(raw), window);
    }
    // Returns the sentence of a refusal. A check that aborts the test cannot be used in a function
    // that returns a value, so a wrongly successful answer is recorded as a failure and reading
    // goes on.
    static std::string error(const HeadlessApp::Answer& answer) {
        EXPECT_FALSE(answer.ok);
        return answer.outcome.value().get<std::string>();
    }
};

TEST_F(ClipboardTest, ChunksJoinInOrderAndTheFinalOneWritesTheClipboard) {
    auto first = chunk("c1", "0", "ab\xC3");  // a character split between chunks
    // Both counts stay 0 until the copy completes, although three bytes have already arrived.
    EXPECT_EQ(first.outcome.value().dump(), R"({"completed":false,"inputByteLength":0,"byteLength":0})");
    // Neither this malformed index nor the skipped one after it ends the copy: it still waits for
    // chunk 1, which the "+1" below then supplies.
    EXPECT_EQ(error(chunk("c1", "0x1", "")), "Invalid clipboard chunk index.");
    EXPECT_EQ(error(chunk("c1", "2", "")), "Expected clipboard chunk 1, received 2.");
    EXPECT_TRUE(chunk("c1", "+1", "\xA9\n").ok);
    EXPECT_EQ(error(chunk("c1", "1", "")), "Expected clipboard chunk 2, received 1.");
    auto last = chunk("c1", "2", "z", true);
    ASSERT_TRUE(last.ok) << last.outcome.value().dump();
    // The three chunks hold 3, 2 and 1 bytes. No line ending is converted here, so the input and
    // the written size are both 6.
    EXPECT_EQ(last.outcome.value().dump(), R"({"completed":true,"inputByteLength":6,"byteLength":6})");
    EXPECT_EQ(app_->clipboard, "ab\xC3\xA9\nz");
    EXPECT_EQ(error(chunk("c1", "3", "")), "No active clipboard copy for this window.");
}

TEST_F(ClipboardTest, CrlfDocumentsGetCrlfOnTheClipboard) {
    // This gives the main window an untitled CRLF document, whose line ending then applies to
    // copies made from that window.
    ASSERT_TRUE(invoke("autosave_activate_untitled", {{"languageHint", "text"}, {"eol", "crlf"}, {"encoding", "utf-8"}}).ok);
    auto answer = chunk("c", "0", "a\nb\r\n", true);
    // The input is 5 bytes. Each of its two line feeds gains a carriage return, including the one
    // that already follows a carriage return, which makes 7.
    EXPECT_EQ(answer.outcome.value().dump(), R"({"completed":true,"inputByteLength":5,"byteLength":7})");
    EXPECT_EQ(app_->clipboard, "a\r\nb\r\r\n");
    // Another window has no CRLF document.
    app_->add_window("other");
    EXPECT_EQ(chunk("c", "0", "a\n", true, "other").outcome.value()["byteLength"], 2);
}

TEST_F(ClipboardTest, ANewerCopyReplacesTheOlderOneAndCancelNamesItsCopy) {
    ASSERT_TRUE(chunk("A", "0", "x").ok);
    ASSERT_TRUE(chunk("B", "0", "y").ok);
    EXPECT_EQ(error(chunk("A", "1", "x")), "Clipboard copy was replaced by a newer request.");
    EXPECT_TRUE(cancel("A").ok);  // not B's identifier: nothing happens
    // The copy still accepts its next chunk, which shows that the late cancel of A left it alone.
    EXPECT_TRUE(chunk("B", "1", "y").ok);
    EXPECT_TRUE(cancel("B").ok);
    EXPECT_EQ(error(chunk("B", "2", "y")), "No active clipboard copy for this window.");
}

TEST_F(ClipboardTest, HeaderAndSizeRefusals) {
    RawRequest no_id;
    EXPECT_EQ(error(app_->invoke_raw("clipboard_write_chunk", no_id)), "Missing clipboard request header 'x-vornalith-copy-id'.");
    EXPECT_EQ(error(chunk("bad\x01", "0", "")), "Invalid clipboard request header 'x-vornalith-copy-id'.");
    EXPECT_EQ(error(chunk(std::string(129, 'i'), "0", "")), "Clipboard request identifier is too long.");
    // 128 characters is the longest identifier accepted, one less than the case above.
    EXPECT_TRUE(chunk(std::string(128, 'i'), "0", "").ok);
    // The last value is 2 to the power of 64, one more than an unsigned 64-bit index can hold.
    for (const char* index : {"", "-1", " 1", "a", "18446744073709551616"}) {
        EXPECT_EQ(error(chunk("c", index, "")), "Invalid clipboard chunk index.") << index;
    }
    EXPECT_TRUE(chunk("c", "18446744073709551615", "").ok == false);  // a valid number, but no session at that index
    // The ordinary, non-raw call carries no headers, and the missing identifier is reported before
    // the wrong transport.
    EXPECT_EQ(error(app_->invoke("clipboard_write_chunk", Json::object())),
              "Missing clipboard request header 'x-vornalith-copy-id'.");

    ASSERT_TRUE(chunk("keep", "0", "k").ok);
    // Chunk 0 of a new copy would normally replace the one in flight. The size is checked first,
    // so "keep" stays open, and its next chunk shows that exactly the limit is allowed.
    EXPECT_EQ(error(chunk("big", "0", std::string(kClipboardChunkLimit + 1, 'a'))),
              "Clipboard copy chunk exceeds the 8 MiB limit.");
    EXPECT_TRUE(chunk("keep", "1", std::string(kClipboardChunkLimit, 'a')).ok);  // the old session survived

    // Bad text is only noticed at the final chunk, and by then the copy is over: a further chunk
    // finds nothing to continue.
    EXPECT_EQ(error(chunk("u", "0", "\xFF", true)), "Clipboard copy contained invalid UTF-8 text.");
    EXPECT_EQ(error(chunk("u", "1", "")), "No active clipboard copy for this window.");
}

TEST_F(ClipboardTest, ACopyInFlightEndsWithItsWindow) {
    app_->add_window("other");
    ASSERT_TRUE(chunk("A", "0", "x").ok);
    ASSERT_TRUE(chunk("B", "0", "y", false, "other").ok);
    // The hook is called directly to stand for the window closing. It must drop only the copy of
    // the window it names.
    shell_hooks().window_destroyed(*app_, "main");
    EXPECT_EQ(error(chunk("A", "1", "x")), "No active clipboard copy for this window.");
    EXPECT_TRUE(chunk("B", "1", "y", true, "other").ok);
}

TEST(ClipboardRegistry, JoinedSizeLimitRemovesTheSession) {
    ClipboardChunkRegistry registry;
    std::string eight_mib(kClipboardChunkLimit, 'a');
    // 64 chunks of 8 MiB come to exactly 512 MiB, which is still accepted, so the single byte
    // after the loop is the first one over.
    for (std::uint64_t i = 0; i < 64; ++i) {
        auto r = registry.append_clipboard_chunk("w", "id", i, eight_mib, false);
        ASSERT_TRUE(r && !*r) << i;
    }
    auto over = registry.append_clipboard_chunk("w", "id", 64, "a", false);
    EXPECT_EQ(over.error(), "Clipboard copy exceeds the 512 MiB limit.");
    auto after = registry.append_clipboard_chunk("w", "id", 65, "a", false);
    EXPECT_EQ(after.error(), "No active clipboard copy for this window.");
}

}  // namespace
}  // namespace vornalith::testing

// One chunk of a copy, read from its headers and joined in the registry.
#include <gtest/gtest.h>

#include "clipboard/chunk_request.h"

namespace vornalith {
namespace {

using Headers = std::map<std::string, std::string>;

// The three header names are spelled in three different casings, so each request built here also
// exercises the lookup without regard to case. The index stays text, which lets a test send one
// that is not a valid number.
Headers chunk_headers(const std::string& id, const std::string& index, bool final) {
    return {{"X-Vornalith-Copy-Id", id}, {"x-vornalith-copy-index", index}, {"X-VORNALITH-COPY-FINAL", final ? "1" : "0"}};
}

TEST(ClipboardChunkRequest, ChunksJoinUntilTheFinalOneInAnyHeaderCase) {
    ClipboardChunkRegistry registry;
    const Headers first = chunk_headers("c", "0", false), last = chunk_headers("c", "1", true);
    // The byte C3 opens a two-byte UTF-8 character and is invalid alone. It is accepted here
    // because the text is only checked once the final chunk has brought A9.
    auto pending = receive_clipboard_chunk(registry, "main", {first, "a\xC3", true});
    ASSERT_TRUE(pending) << pending.error();
    // The answer has two levels: the outer one tells a refusal from an accepted chunk, the inner
    // one stays empty until the copy is complete.
    EXPECT_FALSE(*pending);
    auto joined = receive_clipboard_chunk(registry, "main", {last, "\xA9", true});
    ASSERT_TRUE(joined && *joined);
    EXPECT_EQ(**joined, "a\xC3\xA9");
}

TEST(ClipboardChunkRequest, RefusalsNameTheFault) {
    ClipboardChunkRegistry registry;
    const Headers no_index = {{"x-vornalith-copy-id", "c"}};
    const Headers bad_id = {{"x-vornalith-copy-id", "c\x01"}, {"x-vornalith-copy-index", "0"}};
    const Headers long_id = chunk_headers(std::string(129, 'i'), "0", true);
    const Headers bad_index = chunk_headers("c", "-1", true);
    const Headers ok = chunk_headers("c", "0", true);
    struct Case {
        // A reference is enough because the named header maps outlive the array, and the temporary
        // made for the empty map lives as long as the array it initialises.
        const Headers& headers;
        std::string body;
        bool raw;
        std::string error;
    } cases[] = {
        {{}, "", true, "Missing clipboard request header 'x-vornalith-copy-id'."},
        {no_index, "", true, "Missing clipboard request header 'x-vornalith-copy-index'."},
        {bad_id, "", true, "Invalid clipboard request header 'x-vornalith-copy-id'."},
        {long_id, "", true, "Clipboard request identifier is too long."},
        {bad_index, "", true, "Invalid clipboard chunk index."},
        {ok, "", false, "Clipboard chunks must use the raw-byte IPC transport."},
        {ok, "\xFF", true, "Clipboard copy contained invalid UTF-8 text."},
    };
    for (const Case& c : cases) {
        auto answer = receive_clipboard_chunk(registry, "main", {c.headers, c.body, c.raw});
        EXPECT_FALSE(answer) << c.error;
        // There is no error to read from a successful answer, so the comparison is skipped once
        // the expectation above has failed.
        if (answer) continue;
        EXPECT_EQ(answer.error(), c.error);
    }
}

TEST(ClipboardChunkRequest, ACancelEndsTheNamedCopyWithoutAnIndex) {
    ClipboardChunkRegistry registry;
    const Headers first = chunk_headers("c", "0", false), next = chunk_headers("c", "1", true);
    // An ordinary chunk without an index is refused, so the cancel header has to be recognised
    // before the index is required.
    const Headers cancel = {{"x-vornalith-copy-id", "c"}, {"x-vornalith-copy-cancel", "1"}};
    ASSERT_TRUE(receive_clipboard_chunk(registry, "main", {first, "a", true}));
    auto cancelled = receive_clipboard_chunk(registry, "main", {cancel, "", true});
    ASSERT_TRUE(cancelled && !*cancelled);
    // Index 1 would have been the right next chunk, so this refusal shows that the copy itself is
    // gone.
    EXPECT_EQ(receive_clipboard_chunk(registry, "main", {next, "b", true}).error(),
              "No active clipboard copy for this window.");
}

}  // namespace
}  // namespace vornalith

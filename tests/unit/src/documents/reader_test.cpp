/*
 * Reads real files through the document reader and checks the text, encoding, line ending or error
 * that comes back. The fixture sets up a settings store in a temporary directory and passes one
 * shared cancel flag to each read. The first half covers limits, refusals, cancelling and decoding
 * with small or sparse files. The second half repeats the decoding with files large enough to be
 * cut into slices, where the answers must match those of a single pass wherever the cuts fall.
 */
#include "documents/io/codecs.h"
#include "documents/io/parallel_slices.h"
#include "documents/io/reader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "storage/settings.h"
#include "unit/support/fifo_guard.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

using testing::TempDir;
using testing::write_bytes;

// Each test gets a new fixture object, hence an empty directory, a fresh store and a cleared
// cancel flag.
class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths paths{dir.path(), dir / "data", dir / "config", dir / "Documents"};
        auto store = initialize_store(paths);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
        // unset storage.
        ASSERT_TRUE(store.ok()) << store.error();
        storage = *store;
    }

    ReadResult read(const std::filesystem::path& path, std::optional<DocumentEncoding> encoding = std::nullopt) {
        return read_document_text(path, cancelled, storage, encoding);
    }

    static std::string error_of(const ReadResult& result) {
        // A successful read and an error that carries no message, such as a question about the
        // encoding, both give the placeholder. Comparing with a real message therefore fails for
        // either.
        const auto* error = std::get_if<ReadFileError>(&result);
        return error && error->message_text() ? *error->message_text() : "<no message>";
    }

    // A sparse file: `text` at the start, zero bytes up to `size`.
    std::filesystem::path sparse(const std::string& name, const std::string& text, off_t size) {
        const auto path = dir / name;
        write_bytes(path, text);
        // Growing a file with truncate leaves a hole that reads as zeros, so on file systems that
        // support holes a file at the size limit takes hardly any disk space.
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    }

    TempDir dir;
    AppStorage storage;
    std::atomic<bool> cancelled{false};
};

TEST_F(Reader, ReadsUpToTheSizeLimitAndNotOneByteMore) {
    // The zero bytes lie beyond the sniffed start, so the file is valid UTF-8 text.
    const std::string start(kSniffBytes, 'a');
    auto at_limit = read(sparse("limit.txt", start, kMaxDocumentBytes));
    ASSERT_TRUE(std::holds_alternative<ReadOutcome>(at_limit)) << error_of(at_limit);
    EXPECT_EQ(std::get<ReadOutcome>(at_limit).text.size(), kMaxDocumentBytes);
    EXPECT_EQ(std::get<ReadOutcome>(at_limit).encoding, DocumentEncoding::Utf8);

    // The content differs from the accepted file only by one more zero byte, so the size is the
    // only possible cause of the refusal.
    auto over = read(sparse("over.txt", start, kMaxDocumentBytes + 1));
    EXPECT_EQ(error_of(over), "File exceeds the maximum supported size of 200 MB");
}

TEST_F(Reader, RefusesLinksAndHonoursTheCancelFlag) {
    const auto real = dir / "real.txt";
    write_bytes(real, "text");
    std::filesystem::create_symlink(real, dir / "link.txt");
    EXPECT_TRUE(error_of(read(dir / "link.txt")).starts_with("Failed to open authorized document: "));

    // The flag is already set when the read begins, so even a file of four bytes must be given up.
    cancelled = true;
    EXPECT_EQ(error_of(read(real)), "File read cancelled.");
}

TEST_F(Reader, AFileSwappedForAFifoIsRefusedWithoutBlocking) {
    const auto fifo = dir / "swapped.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::expect_no_block_on_fifo(fifo, [&] {
        EXPECT_EQ(error_of(read(fifo)), "Failed to open authorized document: it is no longer a regular file.");
    });
}

TEST_F(Reader, CancelStopsAReadBetweenChunks) {
    // The cancel comes once the read has opened its file, 200 MB that take many chunks: the read
    // must stop at its next check instead of reading on to the end.
    const auto big = sparse("big.txt", "start", kMaxDocumentBytes);
    // Lets the thread end when the read returns without having been cancelled; otherwise the join
    // below would wait forever.
    std::atomic<bool> reading{true};
    std::thread canceller([&] {
        while (reading && !cancelled) {
            for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code error;
                // On Linux each entry here is a link to what a descriptor has open, so a match
                // means the read holds the file. A descriptor may close between the listing and
                // this call; the error then goes into the variable and the returned empty path
                // matches nothing.
                if (std::filesystem::read_symlink(fd.path(), error) == big) cancelled = true;
            }
        }
    });
    EXPECT_EQ(error_of(read(big)), "File read cancelled.");
    reading = false;
    canceller.join();
}

TEST_F(Reader, DecodesWithTheChosenEncodingAndTakesTheDefaultLineEnding) {
    const auto latin = dir / "latin.txt";
    write_bytes(latin, "caf\xE9");
    // A lone 0xE9 is not valid UTF-8, and without a chosen encoding the reader reports an error
    // instead of guessing.
    EXPECT_TRUE(std::holds_alternative<ReadFileError>(read(latin)));

    // The text holds no line break, so the stored setting alone decides the line ending. The
    // parser takes this lower-case spelling and refuses the upper-case one used further down.
    ASSERT_EQ(write_setting(storage, setting_keys::kDefaultLineEnding, std::string("crlf")), std::nullopt);
    auto chosen = read(latin, DocumentEncoding::Windows1252);
    ASSERT_TRUE(std::holds_alternative<ReadOutcome>(chosen)) << error_of(chosen);
    EXPECT_EQ(std::get<ReadOutcome>(chosen).text, "caf\xC3\xA9");
    EXPECT_EQ(std::get<ReadOutcome>(chosen).encoding, DocumentEncoding::Windows1252);
    EXPECT_EQ(std::get<ReadOutcome>(chosen).line_ending, LineEnding::Crlf);

    // A setting the parser refuses falls back to LF; breaks in the text win over the setting.
    ASSERT_EQ(write_setting(storage, setting_keys::kDefaultLineEnding, std::string("CRLF")), std::nullopt);
    EXPECT_EQ(default_line_ending_setting(storage), LineEnding::Lf);
    write_bytes(latin, "a\r\nb");
    EXPECT_EQ(std::get<ReadOutcome>(read(latin)).line_ending, LineEnding::Crlf);
}

TEST_F(Reader, TextsLandInTheMemoryFileUnlessConvertedAndErrorsStayTheSame) {
    // Windows-1252 large enough for several pieces, with a two-byte character at each piece's end.
    std::string latin(3 * kReadChunkBytes + 5, 'a');
    // The first hit is the last byte of the first chunk, and each step lands on the last byte of
    // the next one. As UTF-8 it takes two bytes, so each of these pieces comes out one byte longer
    // than it went in.
    for (std::size_t at = kReadChunkBytes - 1; at < latin.size(); at += kReadChunkBytes) latin[at] = '\xE9';
    std::string latin_text;
    // The expected text is built by hand, so the decoder is not compared with itself.
    for (char ch : latin) latin_text += ch == '\xE9' ? std::string("\xC3\xA9") : std::string(1, ch);

    // The kind of result decides how text_or_error is read: as the document's text after a
    // success, as the message after an error. The last two fields matter only for a success.
    struct Case {
        std::string bytes;
        std::optional<DocumentEncoding> chosen;
        std::string text_or_error;
        DocumentEncoding encoding = DocumentEncoding::Utf8;
        bool memory_file = false;
    };
    // Strings with zero bytes are given an explicit length, since the constructor would otherwise
    // stop at the first zero. The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so
    // the longer one has to be recognised first. Choosing plain UTF-8 for a marked file is an
    // error, while choosing UTF-8 with BOM strips the mark.
    const Case cases[] = {
        {"plain caf\xC3\xA9\n", std::nullopt, "plain caf\xC3\xA9\n", DocumentEncoding::Utf8, true},
        {"", std::nullopt, "", DocumentEncoding::Utf8, true},
        {"caf\xC3\xA9", DocumentEncoding::Utf8, "caf\xC3\xA9", DocumentEncoding::Utf8, true},
        {latin, DocumentEncoding::Windows1252, latin_text, DocumentEncoding::Windows1252, true},
        {"\xEF\xBB\xBFmarked", std::nullopt, "marked", DocumentEncoding::Utf8Bom},
        {"\xEF\xBB\xBFmarked", DocumentEncoding::Utf8Bom, "marked", DocumentEncoding::Utf8Bom},
        {std::string("\xFF\xFEh\0i\0", 6), std::nullopt, "hi", DocumentEncoding::Utf16Le},
        {"\xEF\xBB\xBFmarked", DocumentEncoding::Utf8, "This file has a UTF-8 BOM. Reopen it as UTF-8 with BOM."},
        {"caf\xE9", DocumentEncoding::Utf8, "The file is not valid UTF-8."},
        {std::string("\xFF\xFE\0\0", 4), std::nullopt, "UTF-32 files are not supported."},
        {std::string("\xFF\xFE\0\0", 4), DocumentEncoding::Windows1252, "UTF-32 files are not supported."},
        {"bad \x81 byte", DocumentEncoding::Windows1252, std::string(kWindows1252Undefined)},
        {std::string("bin\0ary", 7), std::nullopt, "This appears to be a binary file, not a text document."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text_or_error);
        const auto path = dir / "case.txt";
        write_bytes(path, c.bytes);
        auto result = read(path, c.chosen);
        if (auto* outcome = std::get_if<ReadOutcome>(&result)) {
            EXPECT_EQ(outcome->text, c.text_or_error);
            EXPECT_EQ(outcome->encoding, c.encoding);
            // Plain UTF-8 and Windows-1252 texts are expected in the memory file; texts with a
            // UTF-8 mark and UTF-16 texts are not.
            EXPECT_EQ(outcome->text.in_memory_file(), c.memory_file);
        } else {
            EXPECT_EQ(error_of(result), c.text_or_error);
        }
    }
}

TEST_F(Reader, AnUndefinedWindows1252BytePastTheDecodedLimitIsReportedFirst) {
    // 110 MB of two-byte characters decode past the limit; the undefined byte after them still wins.
    const auto path = dir / "wide.txt";
    // The file itself is below the size limit, and only its text of 220 million bytes is above it,
    // so the check on the file size cannot catch this.
    std::string bytes(110'000'000, '\xE9');
    write_bytes(path, bytes);
    EXPECT_EQ(error_of(read(path, DocumentEncoding::Windows1252)), kDecodedTooLarge);
    bytes += '\x81';
    write_bytes(path, bytes);
    // To report this byte the decoder has to go on checking after the text has grown too large.
    EXPECT_EQ(error_of(read(path, DocumentEncoding::Windows1252)), kWindows1252Undefined);
}

// Large enough to be read in several slices wherever the processor has the cores.
constexpr std::size_t kSlicedBytes = 4 * kMinSliceBytes;

// `bytes` with `piece` written so that each cut between slices falls `into` bytes inside it.
std::string across_cuts(std::string bytes, const std::string& piece, std::size_t into) {
    // When the processor allows only one slice there are no cuts, and the bytes come back
    // unchanged.
    const std::size_t count = slice_count_for(bytes.size());
    // Replacing as many bytes as the piece has keeps the total size, so the later cuts stay where
    // they were computed. With a cut at 1000 and into at 1, a two-byte piece covers 999 and 1000
    // and is split down the middle.
    for (std::size_t i = 1; i < count; ++i) bytes.replace(slice_start(bytes.size(), count, i) - into, piece.size(), piece);
    return bytes;
}

// Besides whole characters and broken sequences, the pieces include an overlong form (C0 AF), a
// surrogate (ED A0 80) and a value above U+10FFFF (F4 90 80 80). Two pieces are written as
// adjacent literals because a hex escape would take the following a or b as further digits.
TEST_F(Reader, SlicedUtf8IsCheckedAsAWholeWhereverTheCutsFall) {
    // Each piece lies across every cut at every offset; whether the file is valid is what checking
    // it in one stream says.
    const std::string pieces[] = {
        "\xC3\xA9",         "\xE2\x82\xAC",     "\xF0\x9F\x98\x80", "\xE2\x82" "a",  // truncated
        "\x80\x80\x80\x80", "\xC0\xAF",         "\xED\xA0\x80",     "\xF4\x90\x80\x80",
        "\xF0\x9F\x98\x80\x80", "\xE2" "ab",
    };
    const auto path = dir / "sliced.txt";
    int valid_cases = 0;
    int invalid_cases = 0;
    for (const auto& piece : pieces) {
        // Zero puts the piece right behind the cut and the full size right before it, so a
        // three-byte piece is tried at four positions.
        for (std::size_t into = 0; into <= piece.size(); ++into) {
            SCOPED_TRACE(::testing::PrintToString(piece) + " cut " + std::to_string(into) + " bytes in");
            const std::string bytes = across_cuts(std::string(kSlicedBytes, 'a'), piece, into);
            write_bytes(path, bytes);
            auto result = read(path, DocumentEncoding::Utf8);
            // The check over the whole string decides what to expect, so the table needs no
            // verdict for each piece.
            if (is_valid_utf8_document(bytes)) {
                ++valid_cases;
                EXPECT_TRUE(std::holds_alternative<ReadOutcome>(result)) << error_of(result);
                if (!std::holds_alternative<ReadOutcome>(result)) continue;
                // Comparing inside EXPECT_TRUE keeps a failure from printing two whole documents.
                EXPECT_TRUE(std::get<ReadOutcome>(result).text == bytes);
                EXPECT_TRUE(std::get<ReadOutcome>(result).text.in_memory_file());
            } else {
                ++invalid_cases;
                EXPECT_EQ(error_of(result), "The file is not valid UTF-8.");
            }
        }
    }
    // With cuts present, the three valid characters give 3 + 4 + 5 = 12 cases and the other pieces
    // 31. The lower bounds make sure that both branches were really taken.
    EXPECT_GT(valid_cases, 8);
    EXPECT_GT(invalid_cases, 20);
}

TEST_F(Reader, SlicedReadsKeepTheSmallReadsAnswers) {
    const std::string plain(kSlicedBytes, 'a');
    std::string utf16 = "\xFF\xFE";
    // Each h takes two bytes in UTF-16, so the file is kSlicedBytes long plus its mark, and the
    // decoded text is half of kSlicedBytes.
    for (std::size_t i = 0; i < kSlicedBytes / 2; ++i) utf16 += std::string("h\0", 2);
    struct Case {
        std::string bytes;
        std::optional<DocumentEncoding> chosen;
        std::string text_or_error;
        DocumentEncoding encoding = DocumentEncoding::Utf8;
    };
    // The first two rows put the fault at the very end, in the last slice. The second ends inside
    // a four-byte character, which must be refused although no slice follows to complete it.
    const Case cases[] = {
        {plain + "\xFF", std::nullopt, "", DocumentEncoding::Utf8},  // a choice: legacy single-byte text
        {plain + "\xF0\x9F\x98", DocumentEncoding::Utf8, "The file is not valid UTF-8."},
        {"\xEF\xBB\xBF" + plain, std::nullopt, plain, DocumentEncoding::Utf8Bom},
        {"\xEF\xBB\xBF" + plain, DocumentEncoding::Utf8, "This file has a UTF-8 BOM. Reopen it as UTF-8 with BOM."},
        {utf16, std::nullopt, std::string(kSlicedBytes / 2, 'h'), DocumentEncoding::Utf16Le},
        {std::string("\xFF\xFE\0\0", 4) + plain, std::nullopt, "UTF-32 files are not supported."},
        {std::string("bin\0ary", 7) + plain, std::nullopt, "This appears to be a binary file, not a text document."},
    };
    const auto path = dir / "case.txt";
    for (const auto& c : cases) {
        // The expected text can be as long as the document, so the trace shows only its beginning.
        SCOPED_TRACE(c.text_or_error.substr(0, 60));
        write_bytes(path, c.bytes);
        auto result = read(path, c.chosen);
        if (auto* outcome = std::get_if<ReadOutcome>(&result)) {
            EXPECT_TRUE(outcome->text == c.text_or_error);
            EXPECT_EQ(outcome->encoding, c.encoding);
        } else if (c.text_or_error.empty()) {
            // An empty expectation stands for a question about the encoding. It carries no
            // message, so the whole error value is compared.
            const auto* error = std::get_if<ReadFileError>(&result);
            EXPECT_EQ(error->value, (ReadFileError{EncodingChoiceRequired{DocumentEncoding::Windows1252,
                                                                           EncodingChoiceReason::LegacySingleByte}}
                                         .value));
        } else {
            EXPECT_EQ(error_of(result), c.text_or_error);
        }
    }
}

TEST_F(Reader, SlicedWindows1252DecodesAcrossCutsAndFindsAnUndefinedByteAnywhere) {
    std::string bytes(kSlicedBytes, 'a');
    // A step of 4099 bytes is no multiple of a power-of-two block, so the bytes that grow drift
    // through all positions within such blocks.
    for (std::size_t at = 0; at < bytes.size(); at += 4099) bytes[at] = '\xE9';
    // The 0x80 ends one slice and the 0xE9 starts the next. As UTF-8 the three bytes become 3, 2
    // and 2, so where a slice's text belongs in the result depends on how much all earlier slices
    // grew.
    bytes = across_cuts(bytes, "\x80\xE9\x9F", 1);
    const auto expected = decode_windows1252(bytes);
    ASSERT_TRUE(expected.ok());
    const auto path = dir / "latin.txt";
    write_bytes(path, bytes);
    auto result = read(path, DocumentEncoding::Windows1252);
    ASSERT_TRUE(std::holds_alternative<ReadOutcome>(result)) << error_of(result);
    EXPECT_TRUE(std::get<ReadOutcome>(result).text == *expected);
    EXPECT_TRUE(std::get<ReadOutcome>(result).text.in_memory_file());

    // An undefined byte in the last slice, at the first byte of a later slice, or at the very end.
    for (const std::size_t at : {bytes.size() - 1, slice_start(bytes.size(), slice_count_for(bytes.size()), 1),
                                 bytes.size() - 5000}) {
        std::string undefined = bytes;
        // Each round starts from a fresh copy, so exactly one byte is undefined and its position
        // is what is tested.
        undefined[at] = '\x8D';
        write_bytes(path, undefined);
        EXPECT_EQ(error_of(read(path, DocumentEncoding::Windows1252)), kWindows1252Undefined) << at;
    }
    // A UTF-32 mark is reported before an undefined byte, as in a small file.
    std::string marked = std::string("\xFF\xFE\0\0", 4) + bytes;
    // The mark sits in the first slice and the undefined byte in the last, so the order in which
    // slices finish must not decide which error is reported.
    marked.back() = '\x81';
    write_bytes(path, marked);
    EXPECT_EQ(error_of(read(path, DocumentEncoding::Windows1252)), "UTF-32 files are not supported.");
}

TEST_F(Reader, FilesAroundTheSliceThresholdReadAlike) {
    const auto path = dir / "edge.txt";
    // One byte below the threshold the file is read whole; from the threshold on it may be cut in
    // two.
    for (const std::size_t size : {2 * kMinSliceBytes - 1, 2 * kMinSliceBytes, 2 * kMinSliceBytes + 1}) {
        SCOPED_TRACE(size);
        // A euro sign across the middle, where a cut into two slices falls.
        std::string bytes(size, 'b');
        // The sign starts one byte before the middle, so a cut at size / 2 separates its first
        // byte from the other two.
        bytes.replace(size / 2 - 1, 3, "\xE2\x82\xAC");
        write_bytes(path, bytes);
        auto utf8 = read(path);
        EXPECT_TRUE(std::holds_alternative<ReadOutcome>(utf8)) << error_of(utf8);
        if (!std::holds_alternative<ReadOutcome>(utf8)) continue;
        EXPECT_TRUE(std::get<ReadOutcome>(utf8).text == bytes);

        // This overwrites the sign's middle byte. Windows-1252 reads E2, 80 and AC as three
        // separate characters, which take 2, 3 and 2 bytes in UTF-8.
        bytes[size / 2] = '\x80';
        write_bytes(path, bytes);
        auto latin = read(path, DocumentEncoding::Windows1252);
        EXPECT_TRUE(std::holds_alternative<ReadOutcome>(latin)) << error_of(latin);
        if (!std::holds_alternative<ReadOutcome>(latin)) continue;
        EXPECT_TRUE(std::get<ReadOutcome>(latin).text == *decode_windows1252(bytes));
    }
}

}  // namespace
}  // namespace vornalith

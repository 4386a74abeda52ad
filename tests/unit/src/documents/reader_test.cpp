#include "documents/io/codecs.h"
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

class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths paths{dir.path(), dir / "data", dir / "config", dir / "Documents"};
        auto store = initialize_store(paths);
        ASSERT_TRUE(store.ok()) << store.error();
        storage = *store;
    }

    ReadResult read(const std::filesystem::path& path, std::optional<DocumentEncoding> encoding = std::nullopt) {
        return read_document_text(path, cancelled, storage, encoding);
    }

    static std::string error_of(const ReadResult& result) {
        const auto* error = std::get_if<ReadFileError>(&result);
        return error && error->message_text() ? *error->message_text() : "<no message>";
    }

    // A sparse file: `text` at the start, zero bytes up to `size`.
    std::filesystem::path sparse(const std::string& name, const std::string& text, off_t size) {
        const auto path = dir / name;
        write_bytes(path, text);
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

    auto over = read(sparse("over.txt", start, kMaxDocumentBytes + 1));
    EXPECT_EQ(error_of(over), "File exceeds the maximum supported size of 200 MB");
}

TEST_F(Reader, RefusesLinksAndHonoursTheCancelFlag) {
    const auto real = dir / "real.txt";
    write_bytes(real, "text");
    std::filesystem::create_symlink(real, dir / "link.txt");
    EXPECT_TRUE(error_of(read(dir / "link.txt")).starts_with("Failed to open authorized document: "));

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
    std::atomic<bool> reading{true};
    std::thread canceller([&] {
        while (reading && !cancelled) {
            for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code error;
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
    EXPECT_TRUE(std::holds_alternative<ReadFileError>(read(latin)));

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

}  // namespace
}  // namespace vornalith

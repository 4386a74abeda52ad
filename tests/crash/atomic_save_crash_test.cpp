// A child process saves a 20 MB document over and over and is killed with SIGKILL at random
// moments. After every kill the document must hold one complete version, and the temporary files
// that killed saves leave behind must not outlive the next save. Killed first saves of new
// documents leave temporary files that no later save of theirs clears: the notes folder's
// clean-up removes them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "documents/io/atomic_writer.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

constexpr std::size_t kDocumentBytes = 20 * 1024 * 1024;
constexpr int kKills = 200;

std::string self_path;

// Version `n`: a header naming it, then bytes that depend on it, so a mix of two versions or a
// truncated file never passes for either.
std::string version(std::uint64_t n) {
    char header[32];
    const int size = std::snprintf(header, sizeof header, "version %012llu\n", static_cast<unsigned long long>(n));
    std::string content(kDocumentBytes, static_cast<char>('a' + n % 26));
    std::memcpy(content.data(), header, static_cast<std::size_t>(size));
    content[kDocumentBytes / 2] = static_cast<char>('A' + n % 26);
    content.back() = '\n';
    return content;
}

// The version the file holds completely, or nothing.
std::optional<std::uint64_t> whole_version(const std::string& bytes) {
    unsigned long long n = 0;
    if (bytes.size() != kDocumentBytes || std::sscanf(bytes.c_str(), "version %12llu\n", &n) != 1) return std::nullopt;
    if (bytes != version(n)) return std::nullopt;
    return n;
}

int save_loop(const std::filesystem::path& target, std::uint64_t first) {
    for (std::uint64_t n = first;; ++n) {
        if (auto error = write_document_atomic(target, version(n), LineEnding::Lf, DocumentEncoding::Utf8)) {
            std::fprintf(stderr, "save failed: %s\n", error->c_str());
            return 1;
        }
    }
}

// New documents "new-<n>.txt" in `folder`, one after another.
int create_loop(const std::filesystem::path& folder, std::uint64_t first) {
    for (std::uint64_t n = first;; ++n) {
        const auto target = folder / ("new-" + std::to_string(n) + ".txt");
        if (auto error = create_new_document(target, version(n), LineEnding::Lf, DocumentEncoding::Utf8)) {
            std::fprintf(stderr, "create failed: %s\n", error->c_str());
            return 1;
        }
    }
}

pid_t start_saving(const std::filesystem::path& target, std::uint64_t first, const char* mode = "--save-loop") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string from = std::to_string(first);
        ::execl(self_path.c_str(), self_path.c_str(), mode, target.c_str(), from.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

// In memory where the machine has it: the property under test is the death of the process, not
// of the disk, and a kill waits for a running fsync to finish, which on a disk would spend most
// of the run waiting.
std::filesystem::path scratch_parent() {
    std::error_code no_shm;
    const bool in_memory = std::filesystem::is_directory("/dev/shm", no_shm) && ::access("/dev/shm", W_OK) == 0;
    return in_memory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
}

TEST(AtomicSaveUnderKill, TargetIsAlwaysOneWholeVersion) {
    testing::TempDir dir(scratch_parent());
    const auto target = dir / "big.txt";
    ASSERT_EQ(write_document_atomic(target, version(0), LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);

    // Kill moments spread over a save and a half after the child's start, so that every step of a
    // save gets hit.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(write_document_atomic(target, version(0), LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    const auto save_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::int64_t> delay(0, 3 * save_time.count() / 2 + 5000);

    std::uint64_t last = 0;
    int new_versions = 0;
    int kills_mid_save = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = start_saving(target, last + 1);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;

        const auto held = whole_version(testing::read_bytes(target));
        ASSERT_TRUE(held) << "after kill " << kill << " the document is not one whole version";
        ASSERT_GE(*held, last);
        if (*held > last) ++new_versions;
        last = *held;
        if (testing::temp_files_in(dir.path()) > 0) ++kills_mid_save;
    }
    // Both kinds of moments were hit: after completed saves and in the middle of one.
    EXPECT_GT(new_versions, 10);
    EXPECT_GT(kills_mid_save, 10);

    // The next save clears what the killed saves left behind.
    ASSERT_EQ(write_document_atomic(target, version(last + 1), LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    EXPECT_EQ(testing::temp_files_in(dir.path()), 0);
    EXPECT_EQ(whole_version(testing::read_bytes(target)), last + 1);
}

TEST(AtomicSaveUnderKill, TemporaryFilesOfKilledNewDocumentsAreClearedFromTheFolder) {
    testing::TempDir dir(scratch_parent());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(create_new_document(dir / "timing.txt", version(0), LineEnding::Lf, DocumentEncoding::Utf8), std::nullopt);
    const auto save_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::filesystem::remove(dir / "timing.txt");
    std::mt19937 random(678);
    std::uniform_int_distribution<std::int64_t> delay(0, save_time.count() + 2000);

    auto entries = [&] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++count;
        return count;
    };
    std::uint64_t next = 1;
    for (int kill = 0; kill < 40; ++kill) {
        const std::size_t before = entries();
        const pid_t child = start_saving(dir.path(), next, "--create-loop");
        ASSERT_GT(child, 0);
        // From the child's first file on: its start-up takes longer than a save.
        const auto waited = std::chrono::steady_clock::now();
        while (entries() == before && std::chrono::steady_clock::now() - waited < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        next += 1000;  // every child names its documents apart
    }
    const int left = testing::temp_files_in(dir.path());
    EXPECT_GT(left, 5) << "too few kills hit a save in the middle";

    remove_dead_temp_files(dir.path());
    EXPECT_EQ(testing::temp_files_in(dir.path()), 0);
    // Every document that was made is whole.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_TRUE(whole_version(testing::read_bytes(entry.path()))) << entry.path();
    }
}

}  // namespace
}  // namespace vornalith

int main(int argc, char** argv) {
    vornalith::self_path = std::filesystem::canonical("/proc/self/exe").string();
    if (argc == 4 && std::string(argv[1]) == "--save-loop") {
        return vornalith::save_loop(argv[2], std::stoull(argv[3]));
    }
    if (argc == 4 && std::string(argv[1]) == "--create-loop") {
        return vornalith::create_loop(argv[2], std::stoull(argv[3]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

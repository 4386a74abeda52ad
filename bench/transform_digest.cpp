// SHA-256 of a 200 MB text through the transformation engine beside `sha256sum` on the same bytes,
// in the same run. The engine's figure includes what a request pays before streaming its answer:
// the blocking run with its cancellation checks and progress reports, then cutting the result into
// chunks. `sha256sum` reads a file in the page cache (warmed first); the engine hashes the text in
// memory, as the command receives it. Prints medians and the ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transform/catalogue.h"
#include "transform/chunks.h"

namespace {

namespace fs = std::filesystem;
using namespace vornalith::transform;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kTextBytes = 200u * 1024u * 1024u;
constexpr int kRounds = 7;

std::string make_text() {
    const std::string line =
        "A line of notes with \xC3\xA9, \xE2\x82\xAC and \xF0\x9F\x98\x80 among plain words, 12345.\n";
    std::string text;
    text.reserve(kTextBytes);
    while (text.size() + line.size() <= kTextBytes) text += line;
    text.append(kTextBytes - text.size(), 'x');
    return text;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string engine_sha256(const std::string& text, std::size_t& progress_messages) {
    const std::atomic<bool> cancelled{false};
    const ProgressReporter reporter = [&](std::uint32_t, std::uint32_t) { ++progress_messages; };
    TransformContext context{text, cancelled, nullptr, reporter};
    TransformOutcome outcome = run_transformation(TransformAction::hash_sha_256, context);
    std::string streamed;
    for (const auto range : chunk_ranges(outcome.text)) {
        streamed += outcome.text.substr(range.begin, range.end - range.begin);
    }
    return streamed;
}

}  // namespace

int main() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = (tmpdir ? fs::path(tmpdir) : fs::path("/tmp")) / "vornalith-bench-XXXXXX";
    const fs::path work_dir = ::mkdtemp(base.data());
    const fs::path file = work_dir / "text.txt";
    const std::string text = make_text();
    {
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::string sha256sum = "sha256sum '" + file.string() + "' > '" + (work_dir / "sum").string() + "'";
    if (std::system(sha256sum.c_str()) != 0) return 1;  // warms the page cache

    std::vector<double> engine_ms, tool_ms;
    std::string digest;
    std::size_t progress_messages = 0;
    for (int round = 0; round < kRounds; ++round) {
        progress_messages = 0;
        auto start = Clock::now();
        digest = engine_sha256(text, progress_messages);
        engine_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        start = Clock::now();
        if (std::system(sha256sum.c_str()) != 0) return 1;
        tool_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::ifstream sum(work_dir / "sum");
    std::string tool_digest;
    sum >> tool_digest;
    fs::remove_all(work_dir);

    std::printf("text: %zu bytes, %d rounds, %zu progress messages per run\n", text.size(), kRounds,
                progress_messages);
    std::printf("engine hash.sha-256  median %8.1f ms  (min %.1f, max %.1f)\n", median(engine_ms),
                *std::min_element(engine_ms.begin(), engine_ms.end()),
                *std::max_element(engine_ms.begin(), engine_ms.end()));
    std::printf("sha256sum            median %8.1f ms  (min %.1f, max %.1f)\n", median(tool_ms),
                *std::min_element(tool_ms.begin(), tool_ms.end()),
                *std::max_element(tool_ms.begin(), tool_ms.end()));
    std::printf("ratio engine / sha256sum: %.2fx\n", median(engine_ms) / median(tool_ms));
    if (digest != tool_digest) {
        std::printf("DIGESTS DIFFER: %s vs %s\n", digest.c_str(), tool_digest.c_str());
        return 1;
    }
    std::printf("digests agree: %s\n", digest.c_str());
    return 0;
}

// Text transformations on big inputs beside the standard tool on the same bytes, in the same run:
// Base64 encode and decode of 200 MiB against `base64 -w0` / `base64 -d`, gzip of 200 MiB against
// `gzip -6`, sorting and de-duplicating 1,000,000 lines against `LC_ALL=C sort` and
// `awk '!seen[$0]++'`, and upper, lower and snake case of 100 MiB (with `tr a-z A-Z` as a floor:
// it maps ASCII only). The engine works in memory as the command receives the text and, except for
// Base64 encoding, runs the action's handler through the dispatcher with its cancellation checks,
// progress reports and output cap; a 200 MiB text encodes to 267 MiB, past the engine's output cap,
// so that figure is the encoder alone. The tools read files in the page cache (warmed first) and
// write to /dev/null; Base64 encoding is also timed against `base64 -w0` writing a file, since most
// of the encoder's time goes to the fresh memory that holds its result. Prints medians, ratios and
// whether the outputs agree.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "transform/actions/base64.h"
#include "transform/catalogue.h"

namespace {

namespace fs = std::filesystem;
using namespace vornalith::transform;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;

// Notes-like text: words of a small vocabulary with numbers, punctuation and a few non-ASCII words,
// in lines of varying length; with `half_duplicates` about half the lines repeat earlier ones.
std::string make_lines(std::size_t bytes, std::size_t max_lines, bool half_duplicates) {
    static const char* const kWords[] = {
        "the", "note", "server", "config", "value", "Build", "error", "retry", "cache", "page", "user",
        "id", "token", "path", "/usr/local/bin", "TODO", "fix", "http://example.org/a", "caf\xC3\xA9",
        "\xE2\x82\xAC", "na\xC3\xAFve", "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xE6\x97\xA5\xE6\x9C\xAC",
        "release", "2024-06-01", "x", "alpha", "Beta", "GAMMA", "delta", "parseXMLDocument", "user_id",
    };
    constexpr std::size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    std::string text;
    text.reserve(std::min<std::size_t>(bytes, 256 * kMiB) + 256);
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    while (text.size() < bytes && lines.size() < max_lines) {
        if (half_duplicates && !lines.empty() && next() % 2 == 0) {
            const auto [start, size] = lines[next() % lines.size()];
            const std::string copy = text.substr(start, size);
            lines.emplace_back(text.size(), size);
            text += copy;
            continue;
        }
        const std::size_t start = text.size();
        const std::size_t words = 2 + next() % 10;
        for (std::size_t w = 0; w < words; ++w) {
            if (w > 0) text += (next() % 9 == 0) ? ", " : " ";
            text += kWords[next() % kWordCount];
            if (next() % 4 == 0) text += std::to_string(next() % 100000);
        }
        text += '\n';
        lines.emplace_back(start, text.size() - start);
    }
    return text;
}

struct Figures {
    std::vector<double> ms;
    double median() const {
        auto sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double time_ms(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void run_shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench: command failed: %s\n", command.c_str());
        std::exit(1);
    }
}

TransformOutcome run_action(TransformAction action, const std::string& text) {
    const std::atomic<bool> cancelled{false};
    const ProgressReporter reporter = [](std::uint32_t, std::uint32_t) {};
    TransformContext context{text, cancelled, nullptr, reporter};
    TransformOutcome outcome = run_transformation(action, context);
    if (outcome.is_failed()) {
        std::fprintf(stderr, "bench: %s failed: %s\n", std::string(action_identifier(action)).c_str(),
                     outcome.message.c_str());
        std::exit(1);
    }
    return outcome;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void print_row(const char* name, std::size_t bytes, const Figures& engine, const char* tool_name, const Figures* tool,
               const char* agreement) {
    const double mib = static_cast<double>(bytes) / kMiB;
    std::printf("%-28s %9.1f ms  %7.0f MiB/s", name, engine.median(), mib / (engine.median() / 1000));
    if (tool != nullptr) {
        std::printf("   %-22s %9.1f ms  ratio %.2fx", tool_name, tool->median(), engine.median() / tool->median());
    }
    std::printf("   %s\n", agreement);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = (tmpdir ? fs::path(tmpdir) : fs::path("/tmp")) / "vornalith-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(base.data());

    // Base64 and gzip: 200 MiB of notes-like text.
    const std::string text = make_lines(200 * kMiB, SIZE_MAX, false).substr(0, 200 * kMiB);
    write_file(dir / "text.txt", text);
    const std::string encoded =
        actions::base64_encode(text, actions::Base64Alphabet::standard, actions::Base64Padding::required);
    write_file(dir / "text.b64", encoded);
    run_shell("cat " + quoted(dir / "text.txt") + " " + quoted(dir / "text.b64") + " > /dev/null");
    run_shell("base64 -w0 " + quoted(dir / "text.txt") + " > " + quoted(dir / "tool.b64"));
    const char* base64_agree = read_file(dir / "tool.b64") == encoded ? "outputs agree" : "OUTPUTS DIFFER";

    Figures enc, enc_tool, enc_tool_file, dec, dec_tool, gz, gz_tool;
    bool decode_agrees = true;
    for (int round = 0; round < rounds; ++round) {
        enc.ms.push_back(time_ms([&] {
            actions::base64_encode(text, actions::Base64Alphabet::standard, actions::Base64Padding::required);
        }));
        enc_tool.ms.push_back(time_ms([&] { run_shell("base64 -w0 " + quoted(dir / "text.txt") + " > /dev/null"); }));
        // The engine holds its result in fresh memory; a tool writing a file into the page cache does too.
        enc_tool_file.ms.push_back(
            time_ms([&] { run_shell("base64 -w0 " + quoted(dir / "text.txt") + " > " + quoted(dir / "tool.b64")); }));
        std::string decoded;
        dec.ms.push_back(time_ms([&] { decoded = run_action(TransformAction::encoding_base64_decode, encoded).text; }));
        decode_agrees = decode_agrees && decoded == text;
        dec_tool.ms.push_back(time_ms([&] { run_shell("base64 -d " + quoted(dir / "text.b64") + " > /dev/null"); }));
    }
    std::string gzipped;
    for (int round = 0; round < std::max(1, rounds / 2); ++round) {
        gz.ms.push_back(time_ms([&] { gzipped = run_action(TransformAction::encoding_gzip_to_base64, text).text; }));
        gz_tool.ms.push_back(time_ms([&] { run_shell("gzip -6 -c " + quoted(dir / "text.txt") + " > /dev/null"); }));
    }
    const bool gzip_agrees = run_action(TransformAction::encoding_gzip_from_base64, gzipped).text == text;
    run_shell("gzip -6 -c " + quoted(dir / "text.txt") + " | wc -c > " + quoted(dir / "gzip.size"));
    const std::size_t tool_gzip_bytes = std::stoull(read_file(dir / "gzip.size"));
    const std::size_t engine_gzip_bytes = gzipped.size() / 4 * 3;

    // Lines: 1,000,000 lines, about half of them repeats of earlier ones.
    const std::string lines = make_lines(SIZE_MAX / 2, 1'000'000, true);
    write_file(dir / "lines.txt", lines);
    run_shell("cat " + quoted(dir / "lines.txt") + " > /dev/null");
    run_shell("LC_ALL=C sort " + quoted(dir / "lines.txt") + " > " + quoted(dir / "sorted.txt"));
    run_shell("awk '!seen[$0]++' " + quoted(dir / "lines.txt") + " > " + quoted(dir / "unique.txt"));
    const bool sort_agrees = run_action(TransformAction::text_sort_lines, lines).text == read_file(dir / "sorted.txt");
    const bool unique_agrees =
        run_action(TransformAction::text_remove_duplicate_lines, lines).text == read_file(dir / "unique.txt");
    Figures sort, sort_tool, unique, unique_tool;
    for (int round = 0; round < rounds; ++round) {
        sort.ms.push_back(time_ms([&] { run_action(TransformAction::text_sort_lines, lines); }));
        sort_tool.ms.push_back(time_ms([&] { run_shell("LC_ALL=C sort " + quoted(dir / "lines.txt") + " > /dev/null"); }));
        unique.ms.push_back(time_ms([&] { run_action(TransformAction::text_remove_duplicate_lines, lines); }));
        unique_tool.ms.push_back(
            time_ms([&] { run_shell("awk '!seen[$0]++' " + quoted(dir / "lines.txt") + " > /dev/null"); }));
    }

    // Case: 100 MiB of the same text.
    const std::string hundred(text, 0, 100 * kMiB);
    write_file(dir / "hundred.txt", hundred);
    Figures upper, upper_tool, lower, snake;
    for (int round = 0; round < rounds; ++round) {
        upper.ms.push_back(time_ms([&] { run_action(TransformAction::text_uppercase, hundred); }));
        upper_tool.ms.push_back(time_ms([&] { run_shell("tr a-z A-Z < " + quoted(dir / "hundred.txt") + " > /dev/null"); }));
        lower.ms.push_back(time_ms([&] { run_action(TransformAction::text_lowercase, hundred); }));
        snake.ms.push_back(time_ms([&] { run_action(TransformAction::text_snake_case, hundred); }));
    }
    fs::remove_all(dir);

    std::printf("%d rounds (gzip %d); medians\n", rounds, std::max(1, rounds / 2));
    print_row("base64 encode 200 MiB", text.size(), enc, "base64 -w0", &enc_tool, base64_agree);
    print_row("", text.size(), enc, "base64 -w0 > file", &enc_tool_file, "");
    print_row("encoding.base64-decode", text.size(), dec, "base64 -d", &dec_tool, decode_agrees ? "outputs agree" : "OUTPUTS DIFFER");
    print_row("encoding.gzip-to-base64", text.size(), gz, "gzip -6", &gz_tool, gzip_agrees ? "round trip agrees" : "ROUND TRIP DIFFERS");
    std::printf("%-28s gzip member %zu bytes, gzip -6 %zu bytes\n", "", engine_gzip_bytes, tool_gzip_bytes);
    print_row("text.sort-lines 1M lines", lines.size(), sort, "LC_ALL=C sort", &sort_tool, sort_agrees ? "outputs agree" : "OUTPUTS DIFFER");
    print_row("text.remove-duplicate-lines", lines.size(), unique, "awk '!seen[$0]++'", &unique_tool,
              unique_agrees ? "outputs agree" : "OUTPUTS DIFFER");
    print_row("text.uppercase 100 MiB", hundred.size(), upper, "tr a-z A-Z", &upper_tool, "");
    print_row("text.lowercase 100 MiB", hundred.size(), lower, "", nullptr, "");
    print_row("text.snake-case 100 MiB", hundred.size(), snake, "", nullptr, "");
    return 0;
}

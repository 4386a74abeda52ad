// json.format benchmark: 11 MiB of minified JSON (an array of records with strings, non-ASCII text,
// numbers, short arrays and a nested object) formatted by the action in a process of its own, beside
// `jq .` on the same file in the same rounds. Each process is timed from start to exit and its peak
// resident memory taken from wait4, so both figures cover the whole process (file reading and
// writing the result to /dev/null included). Usage: bench_transform_format_json [rounds] (default 5).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "transform/catalogue.h"

extern char** environ;

namespace {

using namespace vornalith::transform;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kInputBytes = 11u << 20;

std::string minified_records(std::size_t size) {
    std::string out = "[";
    std::uint32_t seed = 1;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int i = 0; out.size() < size; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) out += ',';
        out.append("{\"id\":").append(n).append(",\"name\":\"item ").append(n).append(" \xC3\xA9t\xC3\xA9\"");
        out.append(",\"tags\":[\"a\",\"b\\n\",\"c\"],\"price\":").append(std::to_string(next()));
        out.append(".").append(std::to_string(next() % 100)).append(",\"active\":").append(i % 2 ? "false" : "true");
        out.append(",\"meta\":{\"created\":\"2024-01-01T00:00:00Z\",\"scores\":[");
        for (int k = 0; k < 8; ++k) {
            if (k > 0) out += ',';
            out += std::to_string(next());
        }
        out += "],\"owner\":null}}";
    }
    return out + "]";
}

struct Run {
    double ms = 0;
    double peak_mb = 0;
};

// Runs `argv` with its output on /dev/null; wall time to exit and the peak resident memory of the
// process (its own children's included).
Run measure(std::vector<std::string> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(1);
    }
    return {ms, usage.ru_maxrss / 1024.0};
}

// The measured process: reads the file, formats it through the dispatcher, writes the result.
int format_once(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::atomic<bool> cancelled{false};
    ProgressReporter reporter = [](std::uint32_t, std::uint32_t) {};
    TransformationParams params;
    TransformContext context{text, cancelled, &params, reporter};
    const TransformOutcome outcome = run_transformation(TransformAction::json_format, context);
    if (outcome.is_failed()) {
        std::fprintf(stderr, "json.format failed: %s\n", outcome.message.c_str());
        return 1;
    }
    std::fwrite(outcome.text.data(), 1, outcome.text.size(), stdout);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--once") return format_once(argv[2]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vornalith-bench-format.json";
    const std::string text = minified_records(kInputBytes);
    std::ofstream(file, std::ios::binary) << text;

    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<double> ours_ms, ours_mb, jq_ms, jq_mb;
    for (int round = 0; round < rounds; ++round) {
        const Run ours = measure({self.string(), "--once", file.string()});
        const Run jq = measure({"jq", ".", file.string()});
        ours_ms.push_back(ours.ms), ours_mb.push_back(ours.peak_mb);
        jq_ms.push_back(jq.ms), jq_mb.push_back(jq.peak_mb);
    }
    std::filesystem::remove(file);
    const double input_mb = text.size() / 1048576.0;
    const double a = median(ours_ms), b = median(jq_ms), m = median(ours_mb), j = median(jq_mb);
    std::printf("input: %.1f MiB of minified JSON, %d rounds, medians\n\n", input_mb, rounds);
    std::printf("%-12s %10s %14s %16s\n", "", "time ms", "peak memory MB", "peak / input");
    std::printf("%-12s %10.0f %14.1f %15.1fx\n", "json.format", a, m, m / input_mb);
    std::printf("%-12s %10.0f %14.1f %15.1fx\n", "jq .", b, j, j / input_mb);
    std::printf("\njson.format against jq: %.2fx the time, %.2fx the peak memory\n", a / b, m / j);
    return 0;
}

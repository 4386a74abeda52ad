// Detection time for typical texts (1 KB, 10 KB) and for adversarial 50 KB inputs: one long line,
// unclosed brackets, every family close to the others, half-open Markdown marks, many short lines.
// Targets: median under 1 ms at 10 KB, worst case under 20 ms at 50 KB.
//   ninja -C build bench_langdetect && build/bench/bench_langdetect
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "langdetect/langdetect.h"

namespace {

using vornalith::langdetect::detect_text_language;

const char* const kPython = R"(import os
from pathlib import Path


class Inventory:
    """Keeps the items of one shelf."""

    def __init__(self, root: Path) -> None:
        self.root = root
        self.items = {}

    def load(self, name: str) -> int:
        path = self.root / f"{name}.txt"
        if not path.exists():
            raise FileNotFoundError(path)
        with open(path) as handle:
            for line in handle:
                key, _, value = line.partition("=")
                self.items[key.strip()] = value.strip()
        return len(self.items)


if __name__ == "__main__":
    print(Inventory(Path(os.getcwd())).load("stock"))
)";

const char* const kMarkdown = R"(# Release notes

The new build fixes the **search** panel and speeds up start-up. See the [changelog](CHANGES.md)
for the full list, and tell us what you think.

## Changes

- Faster start: the index is read lazily.
- The sidebar keeps its width between sessions.
- Fixed a crash when a file was renamed while open.

> Thanks to everyone who reported problems in the last weeks.

)";

const char* const kJson = R"({
  "name": "inventory",
  "version": "1.4.2",
  "items": [
    {"id": 1, "label": "lamp", "price": 12.5, "tags": ["home", "light"]},
    {"id": 2, "label": "chair", "price": 40, "tags": ["home"]},
    {"id": 3, "label": "desk", "price": 120, "tags": ["office"]}
  ],
  "owner": {"name": "Ada", "email": "ada@example.org"},
  "active": true
})";

std::string repeat_to(std::string_view unit, std::size_t size) {
    std::string out;
    while (out.size() < size) out.append(unit);
    out.resize(size);
    return out;
}

// JSON needs its closing brackets, so it grows by array elements rather than by cutting.
std::string json_of(std::size_t size) {
    std::string out = "[";
    while (out.size() + std::string_view(kJson).size() + 2 < size) {
        if (out.size() > 1) out += ",\n";
        out += kJson;
    }
    out += "]";
    return out;
}

// One line of 50 KB: code-like tokens with no line feed.
std::string one_long_line() { return repeat_to("value = compute(alpha, [beta], {gamma: 1}) && check(delta) || x; ", 50'000); }

// 50 KB of nested brackets and quotes that never close.
std::string deep_brackets() { return repeat_to("{[(\"<a ", 50'000); }

// Every family scores close to the others, so the late detectors and nearly every language run.
std::string many_families() {
    return repeat_to(
        "Hi team, I think we're nearly done; can you check it?\n"
        "import os\n"
        "def run(x): return x == 1 && y != 2\n"
        "name: demo\n"
        "key = value\n"
        "[section]\n"
        "<div class=\"a\"><span>text</span></div>\n"
        "cat file | grep $HOME > out.txt\n"
        "SELECT id FROM users WHERE id = 1;\n"
        "fn main() { println!(\"hi\"); }\n"
        "    end\n"
        "Thanks\n",
        50'000);
}

// 12,500 lines of code fences: no family scores, so every late detector runs over every line.
std::string many_short_lines() { return repeat_to("```\n", 50'000); }

// Many partial matches for the lazy link and bold patterns on one line.
std::string markdown_traps() { return repeat_to("[a](b **c [d ( ", 50'000); }

double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

void run(benchmark::State& state, const std::string& text) {
    detect_text_language(text);  // builds the tables outside the timing
    // The slowest single call in CPU time of this thread, so that being preempted does not count.
    double worst = 0;
    for (auto _ : state) {
        const double start = thread_cpu_us();
        benchmark::DoNotOptimize(detect_text_language(text));
        worst = std::max(worst, thread_cpu_us() - start);
    }
    state.counters["worst_call_cpu_us"] = worst;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void typical(benchmark::State& state, const char* unit, std::size_t size) { run(state, repeat_to(unit, size)); }

double max_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

#define VORNALITH_BENCH(name, ...)                                                     \
    BENCHMARK_CAPTURE(name, __VA_ARGS__)                                               \
        ->Unit(benchmark::kMicrosecond)                                                \
        ->Repetitions(15)                                                              \
        ->ComputeStatistics("max", max_of)                                             \
        ->ReportAggregatesOnly(true)

VORNALITH_BENCH(typical, python_1k, kPython, 1'000);
VORNALITH_BENCH(typical, python_10k, kPython, 10'000);
VORNALITH_BENCH(typical, markdown_1k, kMarkdown, 1'000);
VORNALITH_BENCH(typical, markdown_10k, kMarkdown, 10'000);
VORNALITH_BENCH(run, json_1k, json_of(1'000));
VORNALITH_BENCH(run, json_10k, json_of(10'000));
VORNALITH_BENCH(run, adversarial_one_long_line_50k, one_long_line());
VORNALITH_BENCH(run, adversarial_deep_brackets_50k, deep_brackets());
VORNALITH_BENCH(run, adversarial_many_families_50k, many_families());
VORNALITH_BENCH(run, adversarial_markdown_traps_50k, markdown_traps());
VORNALITH_BENCH(run, adversarial_many_short_lines_50k, many_short_lines());

BENCHMARK_MAIN();

// Code formatting benchmark: 100 KB of TypeScript, CSS and Markdown formatted by the actions (warm
// formatter helper) beside prettier's own CLI under node on the same files in the same run, and
// beside prettier warm inside one node process (transform_format_node.mjs); the first format after
// start (helper start and bundle load included), the resident memory of this process (which no
// longer holds the formatters) and of the helper, with the CLI's peak memory for comparison; last, a
// runaway format stopped by its budget and by a cancel.
// Usage: bench_transform_format [rounds] (default 5).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "run_tool.h"
#include "transform/catalogue.h"

namespace {

using namespace vornalith::transform;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A field of /proc/<process>/status in KiB ("VmRSS:", "VmHWM:").
long status_kib(const std::string& process, std::string_view field) {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // atol skips the blanks after the field name and stops at the unit, so "VmRSS:   5120 kB"
        // gives 5120. A missing field or process gives 0 below.
        if (line.starts_with(field)) return std::atol(line.c_str() + field.size());
    }
    return 0;
}

long rss_kib() { return status_kib("self", "VmRSS:"); }

// The formatter helper: this process's only child while no tool runs.
std::string helper_pid() {
    // The kernel lists children under the thread that started them, so each thread of this process
    // is looked at until one has a child.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        std::string pid;
        if (children >> pid) return pid;
    }
    // No process has this id under /proc, so status_kib then reports 0 for the helper.
    return "0";
}

// Dense TypeScript with uneven semicolons and several statements to a line, which leaves the
// formatter much to lay out. The number in the names keeps declarations distinct.
std::string typescript_source(std::size_t size) {
    std::string out;
    for (int i = 0; out.size() < size; ++i) {
        const std::string n = std::to_string(i);
        out += "export interface Item" + n + " { id: number; name: string; tags: string[]; meta?: Record<string, unknown> }\n";
        // The class opened here is closed at the end of the next line. The size is checked only
        // between whole groups, so the source is never cut inside a class.
        out += "export class Store" + n + "<T extends Item" + n + "> { private items: Map<number,T> = new Map(); add(item: T): void { if (!this.items.has(item.id)) { this.items.set(item.id, item) } else { throw new Error(`duplicate ${item.id}`) } }\n";
        out += "  find(predicate: (item: T) => boolean): T | undefined { for (const item of this.items.values()) { if (predicate(item)) return item } return undefined } }\n";
        out += "const handler" + n + " = async (input: { a: number, b: string }) => { const result = await fetch('/api/" + n + "?a=' + input.a); return result.ok ? result.json() : null };\n";
    }
    return out;
}

std::string css_source(std::size_t size) {
    std::string out;
    for (int i = 0; out.size() < size; ++i) {
        const std::string n = std::to_string(i);
        out += ".card-" + n + " > .title,.card-" + n + ":hover .title{color:#333;font:600 14px/1.4 system-ui,sans-serif;margin:0 0 8px;transition:color .2s ease-in-out}\n";
        out += "@media (max-width:600px){.card-" + n + "{padding:4px 8px;grid-template-columns:repeat(auto-fill,minmax(120px,1fr))}}\n";
    }
    return out;
}

// Uses spellings that prettier rewrites, such as underlined headings, asterisk bullets and an
// unaligned table. The fenced ts block adds embedded code, which prettier also formats by default.
std::string markdown_source(std::size_t size) {
    std::string out;
    for (int i = 0; out.size() < size; ++i) {
        const std::string n = std::to_string(i);
        out += "Section " + n + "\n=========\n\n";
        out += "Some *emphasis* and __strong__ text with a [link](https://example.invalid/" + n + ") and `code`.\n";
        out += "* first item\n* second item\n    * nested item\n\n";
        out += "| a | b |\n|---|:-:|\n| " + n + " | longer cell |\n\n```ts\nconst   x" + n + " = 1\n```\n\n";
    }
    return out;
}

// One benchmark case. The extension of file_name is what the prettier CLI picks its parser by; the
// text goes to the action directly, without the file.
struct Input {
    const char* label;
    TransformAction action;
    const char* file_name;
    std::string text;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Blocks until the action answers and hands back failures as they are, which runaway() needs;
// format_ms() is the variant that exits on them. The context points at locals here, so it must not
// outlive the call.
TransformOutcome run(TransformAction action, std::string_view text, const std::atomic<bool>& cancelled) {
    ProgressReporter reporter = [](std::uint32_t, std::uint32_t) {};
    TransformationParams params;
    TransformContext context{text, cancelled, &params, reporter};
    return run_transformation(action, context);
}

double format_ms(const Input& input) {
    std::atomic<bool> cancelled{false};
    const auto start = Clock::now();
    const TransformOutcome outcome = run(input.action, input.text, cancelled);
    // Read before the failure check and while the outcome is still alive, so neither reporting nor
    // freeing the result is counted.
    const double ms = ms_since(start);
    if (outcome.is_failed()) {
        std::fprintf(stderr, "%s failed: %s\n", input.label, outcome.message.c_str());
        std::exit(1);
    }
    return ms;
}

// A runaway format (Markdown the formatter library takes minutes over): the time until the budget
// stops it, and, cancelled 300 ms into it, the time from the cancel to its answer and then to the
// answer of a small format sent next.
void runaway() {
    const std::string text = std::string(100'000, '*') + "x" + std::string(100'000, '*');
    const std::atomic<bool> never{false};
    auto start = Clock::now();
    const TransformOutcome stopped = run(TransformAction::markdown_format, text, never);
    std::printf("runaway Markdown stopped after %.1f s: %s\n", ms_since(start) / 1000, stopped.message.c_str());

    // A flag of its own, since the small format sent afterwards has to run with one that was never
    // set.
    std::atomic<bool> cancelled{false};
    Clock::time_point cancelled_at;
    // run() blocks this thread, so the cancel has to come from another one.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The time is stored before the flag is set, so a run that stops because it saw the flag
        // also sees the time.
        cancelled_at = Clock::now();
        cancelled = true;
    });
    const TransformOutcome answer = run(TransformAction::markdown_format, text, cancelled);
    const double cancel_ms = ms_since(cancelled_at);
    canceller.join();
    start = Clock::now();
    const TransformOutcome next = run(TransformAction::css_format, "a{color:red}", never);
    std::printf("cancelled 300 ms into it: answered %.0f ms after the cancel (%s); the next css.format %.0f ms "
                "after it was sent (%s)\n",
                cancel_ms, answer.message.c_str(), ms_since(start), next.message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The path the compiler was given, two levels up, is the project root. A relative path there
    // holds only when the program starts from the directory the compiler ran in.
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    const std::filesystem::path package = root / "formatter/node_modules/prettier";
    const std::filesystem::path prettier = package / "bin/prettier.cjs";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vornalith-bench-format";
    std::filesystem::create_directories(dir);

    std::vector<Input> inputs = {
        {"TypeScript", TransformAction::typescript_format, "input.ts", typescript_source(100 * 1024)},
        {"CSS", TransformAction::css_format, "input.css", css_source(100 * 1024)},
        {"Markdown", TransformAction::markdown_format, "input.md", markdown_source(100 * 1024)},
    };
    // Each temporary stream closes at the end of its statement, so the files are written out
    // before a tool reads them.
    for (const Input& input : inputs) std::ofstream(dir / input.file_name, std::ios::binary) << input.text;

    // The baseline for the memory differences printed below, so it has to come before any format.
    const long rss_before = rss_kib();
    const auto start = Clock::now();
    // Has to be the first format of the process, or the helper would already be running and its
    // start would be missing from the time. It has no file, hence the empty name.
    format_ms({"first", TransformAction::typescript_format, "", "const a = 1;\n"});
    const double first_ms = ms_since(start);
    const long rss_started = rss_kib();
    // Only here is the first child sure to be the helper: the format above has started it, and no
    // tool has run yet.
    const std::string helper = helper_pid();
    const long helper_started = status_kib(helper, "VmRSS:");
    for (const Input& input : inputs) format_ms(input);  // warm every parser once
    const long rss_after = rss_kib();
    const long helper_after = status_kib(helper, "VmRSS:");

    std::printf("first format after start: %.0f ms (helper start and bundle load included)\n", first_ms);
    // Both differences are from the baseline, not from each other: 20480 KiB before and 22528 KiB
    // later prints as 20.0 MB and +2.0 MB.
    std::printf("resident memory of this process: %.1f MB before, %+.1f MB after the first format, %+.1f MB after "
                "formatting the three inputs once\n",
                rss_before / 1024.0, (rss_started - rss_before) / 1024.0, (rss_after - rss_before) / 1024.0);
    std::printf("resident memory of the formatter helper: %.1f MB started, %.1f MB after the three inputs\n",
                helper_started / 1024.0, helper_after / 1024.0);
    std::printf("\n%-11s %8s %10s %10s %8s %12s %8s\n", "input", "size", "ours ms", "CLI ms", "ratio",
                "node warm ms", "ratio");
    for (const Input& input : inputs) {
        std::vector<double> ours, theirs;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(format_ms(input));
            const auto tool_start = Clock::now();
            // A new node process each round, so its start and the loading of prettier are part of
            // the CLI figure, while the action uses the helper warmed above.
            run_tool({"node", prettier.string(), (dir / input.file_name).string()});
            theirs.push_back(ms_since(tool_start));
        }
        const std::string command = "node " + (root / "bench/transform_format_node.mjs").string() + " " +
                                    package.string() + " " + (dir / input.file_name).string() + " " +
                                    std::to_string(rounds);
        // Stays 0 when the script cannot be run or prints no number; the row then shows 0.00x and
        // avoids dividing by zero.
        double warm = 0;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &warm) != 1) warm = 0;
            pclose(pipe);
        }
        const double a = median(ours), b = median(theirs);
        // The size is rounded down to whole KB. Ratios are our median over theirs, so 20 ms
        // against 200 ms prints 0.10x.
        std::printf("%-11s %5zu KB %10.1f %10.1f %7.2fx %12.1f %7.2fx\n", input.label, input.text.size() / 1024, a, b,
                    a / b, warm, warm > 0 ? a / warm : 0.0);
    }
    const long rss_end = rss_kib();
    std::printf("\nresident memory of this process after all rounds: %+.1f MB from before the first format; the "
                "helper's peak: %.1f MB\n",
                (rss_end - rss_before) / 1024.0, status_kib(helper, "VmHWM:") / 1024.0);
    rusage children{};
    // The peak is that of the largest single child waited for, not a sum, and the warm node
    // process counts as well. Reading it before runaway() keeps the helper out even if it should
    // be ended and reaped there.
    getrusage(RUSAGE_CHILDREN, &children);  // the tools run, not the helper, which has not ended
    std::printf("peak resident memory of a prettier process under node: %.1f MB\n", children.ru_maxrss / 1024.0);
    std::filesystem::remove_all(dir);
    std::printf("\n");
    // Last, because it holds the program until the budget runs out and could disturb the helper
    // whose memory was read above. It needs no files, so the directory is already gone.
    runaway();
    return 0;
}

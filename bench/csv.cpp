// CSV table sessions at the sizes the table view promises, beside the standard tools in the same run:
// parsing a 100 MB CSV of 1,000,000 rows with quoted fields (from memory, as the command gets it,
// and with the file read first) against Python's csv.reader and `wc -l` over the same file, round
// by round; a page of 200 rows from a
// 2,000,000-row session with its JSON answer; one cell edit with its live text mirror on 100,000
// rows; and the resident memory of a session holding the 100 MB text.
// Usage: bench_csv [rounds] (default 5). Files go to $TMPDIR (default /tmp) and are removed at the end.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "csv/csv_json.h"
#include "csv/session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vornalith;
using Clock = std::chrono::steady_clock;

// Rows of about 100 bytes: numbers, a quoted name with a comma, a quoted remark with doubled quotes.
std::string make_csv(std::size_t rows) {
    std::string text = "id,name,city,remark,amount,date,code\n";
    text.reserve(rows * 104 + 64);
    const char* cities[] = {"Oslo", "Lisbon", "Kyoto", "Quito", "Nairobi", "Tallinn"};
    char line[160];
    for (std::size_t i = 0; i < rows; ++i) {
        const int n = std::snprintf(line, sizeof line,
                                    "%zu,\"Person %zu, Jr.\",%s,\"said \"\"fine\"\" at %zu today\",%zu.%02zu,2026-%02zu-%02zu,"
                                    "\"ref %016zx\"\n",
                                    i, i % 99991, cities[i % 6], i % 7919, i * 37 % 100000, i % 100, i % 12 + 1,
                                    i % 28 + 1, i * 2654435761u);
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(fs::file_size(path), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// Runs a program without a shell; answers its standard output.
std::string run(std::vector<std::string> argv) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    if (started) ::waitpid(pid, nullptr, 0);
    return out;
}

template <class F>
double time_ms(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
    double median, min, max;
};

Stats stats(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void print_row(const char* name, const Stats& s, const char* unit = "ms") {
    std::printf("| %s | %.2f %s | %.2f %s | %.2f %s |\n", name, s.median, unit, s.min, unit, s.max, unit);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("vornalith-bench-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "rows.csv";
    {
        const std::string text = make_csv(1'000'000);
        std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::size_t file_size = fs::file_size(file);
    std::printf("file: %zu bytes, 1,000,000 rows, %d rounds\n\n", file_size, rounds);

    // Memory first, while the heap is fresh: the session holds the text it was parsed from.
    ::malloc_trim(0);
    const std::size_t before = resident_bytes();
    std::size_t held = 0;
    {
        csv::CsvSession session = csv::CsvSession::parse(read_file(file), {});
        held = resident_bytes() - before;
        if (session.table().row_count() != 1'000'000) {
            std::fprintf(stderr, "the session has %zu rows\n", session.table().row_count());
            return 1;
        }
    }

    const std::string python_script =
        "import csv, sys\n"
        "n = 0\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f):\n"
        "        n += 1\n"
        "print(n)\n";
    // The command gets the text from the page in memory; reading the file is shown beside it.
    std::vector<double> engine, parsing, python, wc;
    for (int round = 0; round < rounds; ++round) {
        std::size_t rows = 0;
        std::string text;
        const double read_ms = time_ms([&] { text = read_file(file); });
        const double parse_ms = time_ms([&] { rows = csv::CsvSession::parse(std::move(text), {}).table().row_count(); });
        parsing.push_back(parse_ms);
        engine.push_back(read_ms + parse_ms);
        std::string python_rows;
        python.push_back(time_ms([&] { python_rows = run({"python3", "-c", python_script, file.string()}); }));
        std::string lines;
        wc.push_back(time_ms([&] { lines = run({"wc", "-l", file.string()}); }));
        if (rows + 1 != std::stoul(python_rows) || rows + 1 != std::stoul(lines)) {
            std::fprintf(stderr, "row counts differ: engine %zu + header, python %s, wc %s\n", rows, python_rows.c_str(), lines.c_str());
            return 1;
        }
    }
    const Stats e = stats(engine), t = stats(parsing), p = stats(python), w = stats(wc);
    std::printf("| parse 100 MB | median | min | max |\n|---|---|---|---|\n");
    print_row("engine, text in memory", t);
    print_row("engine, reading the file first", e);
    print_row("Python csv.reader", p);
    print_row("wc -l", w);
    std::printf("\nPython / engine: %.1fx (with the file read: %.1fx); engine / wc -l: %.1fx (%.1fx)\n\n",
                p.median / t.median, p.median / e.median, t.median / w.median, e.median / w.median);

    {
        csv::CsvSession big = csv::CsvSession::parse(make_csv(2'000'000), {});
        std::mt19937_64 random(7);
        std::vector<double> pages;
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t start = random() % (2'000'000 - 200);
            pages.push_back(time_ms([&] {
                const std::string answer = csv_rows_page_json(big.rows(start, start + 199)).dump();
                if (answer.size() < 1000) std::abort();
            }));
        }
        std::printf("| 2,000,000-row session | median | min | max |\n|---|---|---|---|\n");
        print_row("page of 200 rows with its JSON answer", stats(pages));
    }
    {
        csv::CsvSession session = csv::CsvSession::parse(make_csv(100'000), {});
        std::mt19937_64 random(11);
        std::vector<double> edits, answers;
        for (int i = 0; i < 100; ++i) {
            csv::CsvMutationRequest edit;
            edit.kind = csv::CsvMutationKind::EditCell;
            edit.row_index = random() % 100'000;
            edit.col_index = random() % 7;
            edit.new_value = "edit " + std::to_string(i);
            csv::CsvMutationResult result;
            edits.push_back(time_ms([&] { result = session.mutate(edit, std::string("input")); }));
            if (!result.mirror_text) std::abort();
            answers.push_back(time_ms([&] { (void)csv_mutation_result_json(result).dump(); }));
        }
        std::printf("\n| 100,000-row session, live mirror (%zu bytes) | median | min | max |\n|---|---|---|---|\n",
                    session.text()->size());
        print_row("one cell edit with its mirror text", stats(edits));
        print_row("its JSON answer (mirror text escaped)", stats(answers));
    }
    std::printf("\nresident memory of the session holding the 100 MB file: %.1f MiB, %.2fx the file\n",
                static_cast<double>(held) / (1 << 20), static_cast<double>(held) / static_cast<double>(file_size));
    fs::remove_all(dir);
    return 0;
}

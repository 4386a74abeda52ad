// The library search and the find scan beside ripgrep, in the same run and on the same files:
// a two-term sidebar search over the generated 10,000-note library against `rg -i -c`, the time of
// every keystroke while the query is typed, and the find scan of a 200 MB document against
// `rg -c` (and `rg -i -c` for the caseless scan). Warm cache: every measured command runs once first.
//
//   bench_search [FIXTURE_DIR]   (default $TMPDIR/vornalith-search-fixture, made by
//                                 scripts/make-search-fixture when missing)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "search/find_scan.h"
#include "search/library.h"

// Measures the library search and the find scan against ripgrep and prints the results as rows of
// a Markdown table. main first makes sure the fixture exists, then times the sidebar search
// without and with a text cache, then a query typed letter by letter, and last the find scan over
// one large document. The cache is shared by these steps, so their order decides what it already
// holds. ripgrep runs as a child process, while the project's own search is called directly in
// this one.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vornalith::search;
using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, so sorting leaves the caller's list in order. The list must not be empty. With an
// even count it returns the upper of the two middle values: for 14 values, the eighth smallest.
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU time of this process, every thread.
double cpu_ms() {
    // RUSAGE_SELF leaves out child processes, so ripgrep's time never counts here. User and system
    // time are added: 1 s and 250,000 µs give 1,250 ms.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Calls the body once more than asked, because the first call only warms the caches and is not
// timed: 7 runs mean 8 calls. At least one run is needed for a median.
double median_ms(int runs, const std::function<void()>& body) {
    body();  // warm
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        body();
        times.push_back(millis(Clock::now() - start));
    }
    return median_of(std::move(times));
}

// Starts a program without a shell, looking it up in PATH when its name has no slash, and waits
// for it. Only a failed start ends the benchmark; the exit status is not examined.
void run(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the call. The cast is needed because
    // posix_spawnp takes non-const pointers, though it does not change the text.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "bench_search: cannot start %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    // Waiting here makes a measured time cover the child's whole life, including its start.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// Supplies the search with fixed answers instead of application state: no tracked files, the
// fixture as root, paths unchanged and a constant number, so every search in a run gets the same
// inputs. The root is captured by copy and does not depend on the argument's lifetime.
LibraryStore store_for(const std::string& root) {
    return {
        [] { return std::vector<TrackedFile>{}; },
        [root] { return root; },
        [](const std::string& p) { return p; },
        [] { return std::int64_t{1'800'000'000'000}; },
    };
}

// Without a cache, nothing is handed from one call to the next. A failed search ends the program,
// so no row is printed with the time of a search that did not work.
std::size_t sidebar(const LibraryStore& store, const std::string& query, FileTextCache* cache = nullptr) {
    LibraryRequest request;
    request.query = query;
    request.filter_mode = "jottas";
    request.cache = cache;
    auto out = search_library(request, store, SearchCancelToken{});
    if (!out) {
        std::fprintf(stderr, "bench_search: %s\n", out.error().c_str());
        std::exit(1);
    }
    return out->size();
}

// Joins the fixture's files, in whatever order the directory yields them, into a text of exactly
// the given size. A fixture that is too small is repeated from its start: 60 bytes grow to 120 and
// then to 200 for a size of 200. At least one file must have content, or the text could never
// grow.
std::string document_of(const std::string& root, std::size_t size) {
    std::string text;
    text.reserve(size);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().string().find("/.git/") != std::string::npos) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string part((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text += part;
        if (text.size() >= size) break;
    }
    while (text.size() < size) text += text.substr(0, std::min(text.size(), size - text.size()));
    // Cuts the excess when the last file read went past the size.
    text.resize(size);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string root = argc > 1 ? argv[1] : std::string(tmp ? tmp : "/tmp") + "/vornalith-search-fixture";
    if (!fs::exists(root)) {
        // The script is found from this source file's path at build time: /src/bench/search.cpp
        // leads to /src/scripts/make-search-fixture.
        const std::string script = fs::path(__FILE__).parent_path().parent_path() / "scripts/make-search-fixture";
        run({script, root});
    }
    const auto store = store_for(root);

    std::printf("library: %s\n\n", root.c_str());
    std::printf("| measurement | median | ratio |\n|---|---|---|\n");
    // Several -e patterns are alternatives to ripgrep, so it counts the lines that hold either
    // word.
    const double rg_two = median_ms(7, [&] { run({"rg", "-i", "-c", "-e", "meeting", "-e", "budget", root}); });
    std::size_t rows = 0;
    const double ours_two = median_ms(7, [&] { rows = sidebar(store, "meeting budget"); });
    // The application keeps the texts, and each text's counts by term, between keystrokes
    // (256 MiB); the first search fills it, and one repeated keeps every count it needs.
    FileTextCache cache(kSearchTextCacheBytes);
    // Timed once and not as a median, since a second run would already find the texts in the
    // cache. The earlier searches have read the same files, so the disk cache is warm.
    const auto fill_start = Clock::now();
    sidebar(store, "meeting budget", &cache);
    const double filling = millis(Clock::now() - fill_start);
    const double cached_two = median_ms(7, [&] { sidebar(store, "meeting budget", &cache); });
    std::printf("| `rg -i -c -e meeting -e budget` | %.1f ms | |\n", rg_two);
    std::printf("| sidebar search \"meeting budget\" (%zu rows), nothing kept | %.1f ms | %.2f x rg |\n", rows,
                ours_two, ours_two / rg_two);
    // The size is read after the repeated searches, while the time beside it is that of the first,
    // filling one.
    std::printf("| the same, keeping the texts (%.0f MiB) | %.1f ms | %.2f x rg |\n",
                static_cast<double>(cache.bytes()) / (1 << 20), filling, filling / rg_two);
    std::printf("| the same again, texts and counts kept | %.1f ms | %.2f x rg |\n", cached_two, cached_two / rg_two);

    // Typing: each pass times every keystroke once (wall and this process's CPU time); a
    // keystroke's figure is the median of 3 passes. With the cache, each pass starts from texts kept
    // by a search for an unrelated term, whose counts help no keystroke.
    const std::string typed = "meeting budget";
    auto typing = [&](FileTextCache* kept, const char* label) {
        std::vector<std::vector<double>> walls(typed.size());
        std::vector<std::vector<double>> cpus(typed.size());
        for (int pass = 0; pass < 3; ++pass) {
            if (kept) {
                // Without this, the second pass would find the counts that the first pass left for
                // the same prefixes.
                kept->clear();
                sidebar(store, "zqxj", kept);
            }
            for (std::size_t n = 1; n <= typed.size(); ++n) {
                const auto start = Clock::now();
                const double cpu_start = cpu_ms();
                // Searches the prefix typed so far: "m" for 1, "meeting " with its space for 8,
                // the full query for 14.
                sidebar(store, typed.substr(0, n), kept);
                cpus[n - 1].push_back(cpu_ms() - cpu_start);
                walls[n - 1].push_back(millis(Clock::now() - start));
            }
        }
        std::vector<double> keystrokes;
        std::vector<double> cpu;
        for (std::size_t n = 0; n < typed.size(); ++n) {
            // Reduces the 3 passes to one figure per keystroke; the table then shows the median
            // over the 14 keystrokes. Wall and CPU medians are taken separately and may come from
            // different keystrokes.
            keystrokes.push_back(median_of(walls[n]));
            cpu.push_back(median_of(cpus[n]));
        }
        // An index into the keystrokes, so the prefix printed below is one longer: index 3 means
        // "meet".
        const auto worst = std::max_element(keystrokes.begin(), keystrokes.end()) - keystrokes.begin();
        std::printf("| per keystroke typing \"%s\", %s, median of %zu (CPU time) | %.1f ms (%.0f ms) | |\n",
                    typed.c_str(), label, keystrokes.size(), median_of(keystrokes), median_of(cpu));
        std::printf("| per keystroke, %s, slowest (\"%s\") | %.1f ms | |\n", label,
                    typed.substr(0, worst + 1).c_str(), keystrokes[worst]);
    };
    typing(nullptr, "nothing kept");
    typing(&cache, "texts kept");

    const std::string doc = document_of(root, 209'715'200);
    const std::string doc_path = std::string(tmp ? tmp : "/tmp") + "/vornalith-search-200mb.txt";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before ripgrep opens it.
    std::ofstream(doc_path, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
    // Scans the same bytes in memory that ripgrep reads from the file. A failed scan gives a count
    // of 0 and does not stop the program.
    auto scan = [&](const char* search, bool case_sensitive, bool use_regex) {
        FindScanRequest r;
        r.text = doc;
        r.search = search;
        r.case_sensitive = case_sensitive;
        r.use_regex = use_regex;
        auto out = scan_editor_find(r, SearchCancelToken{});
        return out ? out->cache.match_count : 0;
    };
    // Describes one search twice, as a ripgrep command and as scan settings. The two must be kept
    // in step by hand, or the ratio compares different searches.
    struct FindCase {
        const char* label;
        std::vector<std::string> rg;
        const char* search;
        bool case_sensitive;
        bool use_regex;
    };
    // A caseless entry has both -i and false for case_sensitive. The Cyrillic word needs case
    // folding beyond ASCII.
    const FindCase cases[] = {
        {"budget", {"rg", "-c", "budget", doc_path}, "budget", true, false},
        {"budget, caseless", {"rg", "-i", "-c", "budget", doc_path}, "budget", false, false},
        {"бюджет, caseless", {"rg", "-i", "-c", "бюджет", doc_path}, "бюджет", false, false},
        {"regex bud\\w+", {"rg", "-c", "bud\\w+", doc_path}, "bud\\w+", true, true},
    };
    for (const auto& c : cases) {
        const double rg = median_ms(5, [&] { run(c.rg); });
        // Keeps the count of the last run. It counts matches, while ripgrep's -c counts matching
        // lines, so the two can differ.
        std::uint64_t count = 0;
        const double ours = median_ms(5, [&] { count = scan(c.search, c.case_sensitive, c.use_regex); });
        std::printf("| `rg%s -c` on 200 MB, %s | %.1f ms | |\n", c.case_sensitive ? "" : " -i", c.label, rg);
        std::printf("| find scan on 200 MB, %s (%llu matches) | %.1f ms | %.2f x rg |\n", c.label,
                    static_cast<unsigned long long>(count), ours, ours / rg);
    }
    fs::remove(doc_path);
    return 0;
}

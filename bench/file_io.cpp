// Reading and writing 200 MB documents beside the system's own tools, in the same run and on the
// same files: reading UTF-8 and Windows-1252 against `cat FILE > /dev/null`, the atomic save
// against `cp` followed by `sync` of the copy, in UTF-8 and in Windows-1252. The ratios are printed after the table.
// Files go to $TMPDIR (default /tmp) and are removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "documents/io/atomic_writer.h"
#include "documents/io/codecs.h"
#include "documents/io/parallel_slices.h"
#include "documents/io/reader.h"
#include "run_tool.h"
#include "storage/app_storage.h"

namespace {

namespace fs = std::filesystem;
using namespace vornalith;

fs::path work_dir;
fs::path utf8_file;
fs::path windows1252_file;
fs::path copy_target;
fs::path save_target;
fs::path windows1252_copy_target;
fs::path windows1252_save_target;
std::string utf8_text;
std::string latin_text;
AppStorage storage;

// Prose lines with some non-ASCII letters, up to `limit` bytes of UTF-8 text.
std::string make_text(std::size_t limit, bool latin_only) {
    const std::string line =
        latin_only ? "Le caf\xC3\xA9 na\xC3\xAFve of the r\xC3\xA9sum\xC3\xA9 costs \xE2\x82\xAC 12, and more words.\n"
                   : "A line of notes with \xC3\xA9, \xE2\x82\xAC and \xF0\x9F\x98\x80 among plain words, 12345.\n";
    std::string text;
    text.reserve(limit);
    while (text.size() + line.size() <= limit) text += line;
    return text;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}


void read_with_reader(benchmark::State& state, const fs::path& path, std::optional<DocumentEncoding> encoding) {
    const std::atomic<bool> cancelled{false};
    for (auto _ : state) {
        auto result = read_document_text(path, cancelled, storage, encoding);
        if (!std::holds_alternative<ReadOutcome>(result)) state.SkipWithError("the read failed");
        benchmark::DoNotOptimize(result);
        // The text is freed long after the read (when the page has it), not on the reading path.
        state.PauseTiming();
        { const auto freed = std::move(result); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void read_with_cat(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) run_tool({"cat", path.string()});
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void BM_read_utf8(benchmark::State& state) { read_with_reader(state, utf8_file, std::nullopt); }
void BM_cat_utf8(benchmark::State& state) { read_with_cat(state, utf8_file); }
void BM_read_windows1252(benchmark::State& state) {
    read_with_reader(state, windows1252_file, DocumentEncoding::Windows1252);
}
void BM_cat_windows1252(benchmark::State& state) { read_with_cat(state, windows1252_file); }

// What filling 200 MB of fresh memory costs on this machine: the floor under any reader that hands
// over the whole document in a new buffer, which `cat` never does.
void BM_fill_fresh_buffer(benchmark::State& state) {
    for (auto _ : state) {
        std::string buffer(kMaxDocumentBytes, 'x');
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMaxDocumentBytes));
}

// The same floor for the sliced read: a memory file of 200 MB filled by as many threads as the
// reader uses, each writing its slice through one shared mapping.
void BM_fill_memory_file_sliced(benchmark::State& state) {
    const std::size_t count = slice_count_for(kMaxDocumentBytes);
    for (auto _ : state) {
        int error = 0;
        ByteBuffer file = ByteBuffer::memory_file_of_size(kMaxDocumentBytes, error);
        if (error != 0) state.SkipWithError("no memory file");
        char* const data = file.data();
        run_slices(count, [&](std::size_t i) {
            const std::size_t begin = slice_start(kMaxDocumentBytes, count, i);
            std::memset(data + begin, 'x', slice_start(kMaxDocumentBytes, count, i + 1) - begin);
        });
        benchmark::DoNotOptimize(data);
        state.PauseTiming();
        { const auto freed = std::move(file); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMaxDocumentBytes));
}

void save_with_writer(benchmark::State& state, const fs::path& target, const std::string& text,
                      DocumentEncoding encoding) {
    for (auto _ : state) {
        if (auto error = write_document_atomic(target, text, LineEnding::Lf, encoding)) state.SkipWithError(error->c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(target)));
}

void copy_with_cp(benchmark::State& state, const fs::path& source, const fs::path& target) {
    // cp rewrites the existing copy as the save replaces the existing document: both free the old
    // content within the measured time.
    for (auto _ : state) {
        run_tool({"cp", source.string(), target.string()});
        run_tool({"sync", target.string()});
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(target)));
}

void BM_save_atomic(benchmark::State& state) { save_with_writer(state, save_target, utf8_text, DocumentEncoding::Utf8); }
void BM_cp_and_sync(benchmark::State& state) { copy_with_cp(state, utf8_file, copy_target); }
void BM_save_windows1252(benchmark::State& state) {
    save_with_writer(state, windows1252_save_target, latin_text, DocumentEncoding::Windows1252);
}
void BM_cp_and_sync_windows1252(benchmark::State& state) {
    copy_with_cp(state, windows1252_file, windows1252_copy_target);
}

BENCHMARK(BM_fill_fresh_buffer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_fill_memory_file_sliced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cat_utf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_read_utf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cat_windows1252)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_read_windows1252)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cp_and_sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_save_atomic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cp_and_sync_windows1252)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_save_windows1252)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The console table, then each reader and writer's median time as a multiple of its tool's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
    }
    void print_ratios() {
        const std::pair<const char*, const char*> pairs[] = {
            {"BM_read_utf8", "BM_cat_utf8"},
            {"BM_read_windows1252", "BM_cat_windows1252"},
            {"BM_read_utf8", "BM_fill_fresh_buffer"},
            {"BM_read_utf8", "BM_fill_memory_file_sliced"},
            {"BM_save_atomic", "BM_cp_and_sync"},
            {"BM_save_windows1252", "BM_cp_and_sync_windows1252"},
        };
        for (const auto& [ours, theirs] : pairs) {
            if (times_.count(ours) && times_.count(theirs)) {
                std::printf("%-20s %5.2fx of %s (medians)\n", ours, median(ours) / median(theirs), theirs);
            }
        }
    }

private:
    double median(const std::string& name) {
        auto& values = times_[name];
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = (tmpdir ? fs::path(tmpdir) : fs::path("/tmp")) / "vornalith-bench-XXXXXX";
    work_dir = ::mkdtemp(base.data());
    utf8_file = work_dir / "utf8.txt";
    windows1252_file = work_dir / "windows1252.txt";
    copy_target = work_dir / "copy.txt";
    save_target = work_dir / "saved.txt";
    windows1252_copy_target = work_dir / "copy-windows1252.txt";
    windows1252_save_target = work_dir / "saved-windows1252.txt";

    AppPaths paths{work_dir, work_dir / "data", work_dir / "config", work_dir / "Documents"};
    auto store = initialize_store(paths);
    if (!store) {
        std::fprintf(stderr, "store: %s\n", store.error().c_str());
        return 1;
    }
    storage = *store;
    utf8_text = make_text(kMaxDocumentBytes, false);
    write_file(utf8_file, utf8_text);
    // As large as a Windows-1252 file can be while its UTF-8 text stays within the limit.
    latin_text = make_text(kMaxDocumentBytes, true);
    auto encoded = encode_windows1252(latin_text);
    if (!encoded) return 1;
    write_file(windows1252_file, *encoded);
    write_file(save_target, utf8_text);
    write_file(copy_target, utf8_text);
    write_file(windows1252_copy_target, *encoded);
    write_file(windows1252_save_target, *encoded);
    std::printf("UTF-8 file %zu bytes, Windows-1252 file %zu bytes\n", utf8_text.size(), encoded->size());
    run_tool({"cat", utf8_file.string()});  // both tools start from a warm page cache
    run_tool({"cat", windows1252_file.string()});

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    fs::remove_all(work_dir);
    return 0;
}

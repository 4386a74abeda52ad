// Markdown preview render (parse, write with data-line, sanitise) of 5 MiB documents beside the
// `cmark-gfm` command with the same three extensions and source positions, on the same file in the
// same run; and of a 50 KB note. Notes without raw HTML are written in their final form directly; a
// document with raw HTML goes through the HTML5 parse of the sanitiser, so both kinds are measured.
// The ratios to the command are printed after the table.
//   ninja -C build bench_markdown && build/bench/bench_markdown
// The document goes to $TMPDIR (default /tmp) and is removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "markdown/render.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;
using vornalith::markdown::kPreviewTextLimit;
using vornalith::markdown::render_markdown_html;
using vornalith::markdown::write_markdown_html;

fs::path notes_file;
fs::path html_file;
std::string notes_text;
std::string html_text;
std::string note_text;
fs::path budget_table_file;
std::string wide_table_text;
std::string budget_table_text;
std::string narrow_table_text;
std::string padded_table_text;

// A notes-like document: every block kind the writer has, links and images; with `raw_html` also a
// details element in every section.
std::string make_document(std::size_t limit, bool raw_html) {
    std::string text;
    text.reserve(limit);
    for (int n = 1;; ++n) {
        const std::string i = std::to_string(n);
        const std::string section =
            "## Section " + i + "\n\n"
            "Some paragraph text with **bold**, *emphasis*, `code " + i + "`, a [link](https://example.com/page/" + i +
            ") and ~~struck~~ words.\nA second line of the paragraph with more words, so that it reads like prose "
            "& holds a < b > c signs.\n\n"
            "- item one with `code`\n- item two with [a relative link](notes/other-" + i + ".md)\n  - nested item\n\n"
            "3. third\n4. fourth\n\n"
            "- [x] done task " + i + "\n- [ ] open task\n\n"
            "> A quote with *emphasis*\n> over two lines.\n\n"
            "| Name | Value | Note |\n|:-----|------:|:----:|\n| a" + i + " | 12 | ok |\n| b | 3.5 | *yes* |\n\n"
            "```js\nfunction f(x) {\n  return x * " + i + ";\n}\n```\n\n"
            "![diagram " + i + "](img/diagram-" + i + ".png \"Diagram\")\n\n" +
            (raw_html ? "<details><summary>More</summary>\n\nHidden text " + i + ".\n\n</details>\n\n"
                      : "More text " + i + " in a paragraph of its own.\n\n") +
            "---\n\n";
        if (text.size() + section.size() > limit) return text;
        text += section;
    }
}

// A table of `columns` columns, `|a` cells, with body rows up to `limit` bytes.
std::string make_table(std::size_t columns, std::size_t limit) {
    const auto row = [columns](const char* cell) {
        std::string line;
        for (std::size_t i = 0; i < columns; ++i) line.append("|").append(cell);
        return line + "|\n";
    };
    std::string text = row("a") + row("-");
    const std::string body = row("a");
    while (text.size() + body.size() <= limit) text += body;
    return text;
}

// The table text of `rows` rows of `columns` cells.
std::size_t table_bytes(std::size_t columns, std::size_t rows) { return rows * (2 * columns + 2); }

// A head of `columns` columns over one-cell lines up to `limit` bytes: each line is padded to the head.
std::string make_padded_table(std::size_t columns, std::size_t limit) {
    std::string text = make_table(columns, table_bytes(columns, 2));
    while (text.size() + 2 <= limit) text += "a\n";
    return text;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}


void render(benchmark::State& state, const std::string& text) {
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        auto html = render_markdown_html(text, cancel);
        if (!html.ok()) state.SkipWithError(html.error().c_str());
        benchmark::DoNotOptimize(html);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void command(benchmark::State& state, const fs::path& file, std::size_t size) {
    for (auto _ : state) {
        run_tool({"cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "tasklist", "--sourcepos", file.string()});
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_cmark_gfm_command_notes_5mb(benchmark::State& state) { command(state, notes_file, notes_text.size()); }
void BM_render_notes_5mb(benchmark::State& state) { render(state, notes_text); }
void BM_cmark_gfm_command_raw_html_5mb(benchmark::State& state) { command(state, html_file, html_text.size()); }
void BM_render_raw_html_5mb(benchmark::State& state) { render(state, html_text); }

// The parse and the writer alone: what the sanitiser adds is the difference to BM_render_raw_html_5mb.
void BM_write_only_raw_html_5mb(benchmark::State& state) {
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        auto html = write_markdown_html(html_text, cancel);
        benchmark::DoNotOptimize(html);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html_text.size()));
}

void BM_render_50kb_note(benchmark::State& state) { render(state, note_text); }
// Tables are read while the note's table work fits its budget, and show as text past it.
void BM_render_50000_column_table_400kb(benchmark::State& state) { render(state, wide_table_text); }
void BM_cmark_gfm_command_1000_column_table(benchmark::State& state) {
    command(state, budget_table_file, budget_table_text.size());
}
void BM_render_1000_column_table(benchmark::State& state) { render(state, budget_table_text); }
void BM_render_64_column_table_5mb(benchmark::State& state) { render(state, narrow_table_text); }
void BM_render_padded_table_5mb(benchmark::State& state) { render(state, padded_table_text); }

BENCHMARK(BM_cmark_gfm_command_notes_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_render_notes_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_cmark_gfm_command_raw_html_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_render_raw_html_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_write_only_raw_html_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_render_50kb_note)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(500)->Repetitions(3);
BENCHMARK(BM_render_50000_column_table_400kb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_cmark_gfm_command_1000_column_table)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_render_1000_column_table)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_render_64_column_table_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_render_padded_table_5mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration) times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        }
    }
    double median(const std::string& name) {
        auto& t = times_[name];
        if (t.empty()) return 0;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }
    void print_ratios() {
        const std::pair<const char*, const char*> pairs[] = {
            {"BM_render_notes_5mb", "BM_cmark_gfm_command_notes_5mb"},
            {"BM_render_raw_html_5mb", "BM_cmark_gfm_command_raw_html_5mb"},
            {"BM_render_1000_column_table", "BM_cmark_gfm_command_1000_column_table"},
        };
        for (const auto& [ours, tool] : pairs) {
            const double a = median(ours);
            const double b = median(tool);
            if (a > 0 && b > 0) std::printf("%s / %s: %.2fx\n", ours, tool, a / b);
        }
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    notes_text = make_document(kPreviewTextLimit, false);
    html_text = make_document(kPreviewTextLimit, true);
    note_text = make_document(50 * 1000, false);
    wide_table_text = make_table(50000, 400 * 1000);
    // The most rows of 1,000 cells the budget admits.
    budget_table_text = make_table(1000, table_bytes(1000, vornalith::markdown::kTableWorkBudget / (1000 * 1000)));
    narrow_table_text = make_table(64, kPreviewTextLimit);
    padded_table_text = make_padded_table(128, kPreviewTextLimit);
    const char* tmp = std::getenv("TMPDIR");
    const fs::path dir = tmp ? tmp : "/tmp";
    const std::string pid = std::to_string(::getpid());
    notes_file = dir / ("vornalith-bench-markdown-notes-" + pid + ".md");
    html_file = dir / ("vornalith-bench-markdown-html-" + pid + ".md");
    budget_table_file = dir / ("vornalith-bench-markdown-table-" + pid + ".md");
    write_file(notes_file, notes_text);
    write_file(html_file, html_text);
    write_file(budget_table_file, budget_table_text);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    fs::remove(notes_file);
    fs::remove(html_file);
    fs::remove(budget_table_file);
    return 0;
}

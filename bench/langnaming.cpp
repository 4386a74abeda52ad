// Naming time per family for 5,000-byte inputs, with the language given (detection excluded).
// Each input makes its namer do most of its work: late or missing names, full scans, fallbacks.
#include <benchmark/benchmark.h>

#include <string>

#include "langnaming/langnaming.h"

namespace {

// Times how long it takes to name one 5,000-byte input in each of ten file families. The inputs
// are constants built before main runs, each from a head, a repeated filler line and, for some, a
// tail that stays near the end. The macros at the bottom tie a constant to its language, and one
// shared loop passes both to suggest_name_for_content. All inputs have the same size, so the times
// can be compared across families.
std::string fill_to(std::string head, const std::string& unit, std::string tail = "") {
    while (head.size() + unit.size() + tail.size() <= 5000) head += unit;
    // The loop reserved room for the tail, so it lands whole as long as head and tail together fit
    // in 5,000 bytes.
    head += tail;
    // Spaces fill the gap, shorter than one unit, that the loop could not use.
    head.resize(5000, ' ');
    return head;
}

const std::string kCsv = fill_to("id,uuid,created_at,lat,lng,col_1,col_2,Unnamed_3\n", "1,a,2024-01-01,1.5,2.5,x,y,z\n");
const std::string kJson =
    fill_to("{\"id\": 1, \"$schema\": \"x\", \"meta\": {\"a\": [1, 2, {\"b\": \"c\"}]},\n", "  \"entry\": {\"value\": \"some text here\", \"n\": 12345},\n", "\"title\": \"Inventory\"}");
// Without head or tail, 89 lines of 56 bytes give 4,984 bytes, and 16 spaces fill the rest.
const std::string kJsonl = fill_to("", "{\"event\": \"login\", \"user\": \"someone\", \"at\": 1700000000}\n");
const std::string kYaml = fill_to("version: 2\nenv: x\n", "  nested_key: some value that is long enough\n", "build_dir: out\n");
const std::string kToml = fill_to("[build-system]\nrequires = [\"x\"]\n", "# comment line about the settings below\nkey_name = \"value\"\n", "[server]\nport = 8080\n");
const std::string kHtml = fill_to("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n", "<p>Plain paragraph text without any title or heading in it.</p>\n", "</body></html>");
const std::string kXml = fill_to("<?xml version=\"1.0\"?>\n<catalog>\n", "  <book><author>Someone</author><price>10</price></book>\n", "</catalog>\n");
const std::string kMarkdown = fill_to("Some intro text without headings.\n", "Plain prose line that goes on and mentions nothing in particular.\n", "See the security notes about vulnerabilities.\n");
const std::string kSwift = fill_to("import Foundation\n", "let value = compute(1, 2) // helper call\n", "func body() {}\nstruct Weather {}\n");
const std::string kDart = fill_to("import 'x.dart';\n", "  print('value of the computation');\n", "class Parser {}\n");

void bench_family(benchmark::State& state, const std::string& content, const char* language) {
    for (auto _ : state) {
        auto suggestion = vornalith::langnaming::suggest_name_for_content(content, language);
        // Counts the result as used, so the compiler cannot drop the call being timed.
        benchmark::DoNotOptimize(suggestion);
    }
}

}  // namespace

// The second argument becomes part of the reported name, here bench_family/csv, which a benchmark
// filter can select.
BENCHMARK_CAPTURE(bench_family, csv, kCsv, "csv");
BENCHMARK_CAPTURE(bench_family, json, kJson, "json");
BENCHMARK_CAPTURE(bench_family, jsonl, kJsonl, "jsonl");
BENCHMARK_CAPTURE(bench_family, yaml, kYaml, "yaml");
BENCHMARK_CAPTURE(bench_family, toml, kToml, "toml");
BENCHMARK_CAPTURE(bench_family, html, kHtml, "html");
BENCHMARK_CAPTURE(bench_family, xml, kXml, "xml");
BENCHMARK_CAPTURE(bench_family, markdown, kMarkdown, "markdown");
BENCHMARK_CAPTURE(bench_family, swift, kSwift, "swift");
BENCHMARK_CAPTURE(bench_family, dart, kDart, "dart");

BENCHMARK_MAIN();

// Structured-data transformations on big inputs beside the standard tool on the same bytes, in the
// same run: JSON minify and key sorting of 100 MiB against `jq -c .` and `jq -S .`, XML format of
// 50 MiB against `xmllint --format`, and YAML to JSON of 20 MiB against Python's `yaml.safe_load`
// with `json.dump`. The engine runs each action's handler through the dispatcher on the text in
// memory, as the command receives it; the tools read files in the page cache (warmed first) and write
// to /dev/null. Prints medians and ratios (engine time / tool time: below 1 is faster).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run_tool.h"
#include "transform/catalogue.h"

namespace {

namespace fs = std::filesystem;
using namespace vornalith::transform;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;

// A small xorshift generator. The seed is fixed and each make_ function starts its own, so the
// inputs come out the same on every run of one build.
struct Random {
    // Must not be zero: shifts and xors of zero give zero, and next() would then return zero
    // forever.
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    }
    // Picks one of twelve words by the remainder of a fresh draw: 27 gives index 3, "delta". Two
    // words hold non-ASCII letters.
    const char* word() {
        static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "server", "config", "caf\xC3\xA9",
                                             "retry", "token", "na\xC3\xAFve", "release", "user"};
        return kWords[next() % (sizeof kWords / sizeof kWords[0])];
    }
};

// Records of an API dump: nested objects, arrays, numbers, booleans, nulls and escaped strings, keys
// out of order.
std::string make_json(std::size_t bytes) {
    Random r;
    std::string text = "[\n";
    // The size is checked between whole records, so the last one is never cut and the text ends a
    // little past the requested bytes, with the closing bracket on top.
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (i > 0) text += ",\n";
        text += "  {\"id\": " + std::to_string(i) + ", \"name\": \"" + r.word() + " " + r.word() + "\", \"score\": " +
                std::to_string(r.next() % 10000) + "." + std::to_string(r.next() % 100) + ", \"active\": " +
                (r.next() % 2 ? "true" : "false") + ", \"tags\": [\"" + r.word() + "\", \"" + r.word() +
                "\"], \"address\": {\"zip\": \"" + std::to_string(r.next() % 99999) + "\", \"city\": \"" + r.word() +
                "\", \"line\": \"" + r.word() + " \\\"" + r.word() + "\\\" 12\"}, \"parent\": null, \"count\": " +
                std::to_string(r.next() % 1000000) + "}";
    }
    text += "\n]\n";
    return text;
}

// Book records that mix namespace prefixes, both quote styles, an entity, a comment, an empty
// element and a summary with text around a child element; whole records only, as in make_json.
std::string make_xml(std::size_t bytes) {
    Random r;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog xmlns:x=\"urn:example\">";
    while (text.size() < bytes) {
        text += "<book id=\"" + std::to_string(r.next() % 1000000) + "\" lang='en'><title>" + r.word() + " &amp; " +
                r.word() + "</title><x:author><name>" + r.word() + "</name><born>" + std::to_string(1900 + r.next() % 100) +
                "</born></x:author><price currency=\"EUR\">" + std::to_string(r.next() % 100) +
                ".99</price><!-- note --><summary>A " + r.word() + " <em>" + r.word() + "</em> story.</summary><empty/></book>";
    }
    text += "</catalog>\n";
    return text;
}

// A sequence of mappings with nested blocks. The zip is quoted, as bare digits such as 12345 would
// load as a number and not as text.
std::string make_yaml(std::size_t bytes) {
    Random r;
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += "- id: " + std::to_string(i) + "\n  name: " + r.word() + " " + r.word() + "\n  score: " +
                std::to_string(r.next() % 1000) + ".5\n  active: " + (r.next() % 2 ? "true" : "false") +
                "\n  tags:\n    - " + r.word() + "\n    - \"" + r.word() + "\"\n  address:\n    city: " + r.word() +
                "\n    zip: '" + std::to_string(r.next() % 99999) + "'\n  note: null\n";
    }
    return text;
}

// Sorts its own copy and needs at least one value. With an even count it gives the upper of the
// two middle ones: four values yield index 2, the third smallest.
double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double time_ms(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A failure ends the program, so the time of a failed run never reaches a median. The outcome is
// dropped on return, so a caller timing this call also counts freeing the result.
void run_action(TransformAction action, const std::string& text) {
    const std::atomic<bool> cancelled{false};
    const ProgressReporter reporter = [](std::uint32_t, std::uint32_t) {};
    TransformContext context{text, cancelled, nullptr, reporter};
    const TransformOutcome outcome = run_transformation(action, context);
    if (outcome.is_failed()) {
        std::fprintf(stderr, "bench: %s failed: %s\n", std::string(action_identifier(action)).c_str(), outcome.message.c_str());
        std::exit(1);
    }
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void compare(const char* name, TransformAction action, const std::string& text, std::vector<std::string> tool, int rounds) {
    run_tool(tool);  // warms the file and the tool
    std::vector<double> engine, standard;
    // Engine and tool take turns within each round, so a slow spell of the machine tends to touch
    // both series.
    for (int round = 0; round < rounds; ++round) {
        engine.push_back(time_ms([&] { run_action(action, text); }));
        standard.push_back(time_ms([&] { run_tool(tool); }));
    }
    std::string command;
    for (const auto& arg : tool) {
        // Keeps the row short: an argument with a space becomes '...', an absolute path shrinks to
        // its file name, the rest stays. The YAML tool shows as python3 -c '...' data.yaml. The
        // space is tested first, so a path holding one is hidden too.
        const std::string shown = arg.find(' ') != std::string::npos ? "'...'" : arg.starts_with('/') ? fs::path(arg).filename().string() : arg;
        command += (command.empty() ? "" : " ") + shown;
    }
    const double mib = static_cast<double>(text.size()) / kMiB;
    // Milliseconds become seconds for the speed: 100 MiB in a median of 500 ms is 100 / 0.5 = 200
    // MiB/s, and against a tool's 1000 ms the ratio is 0.50x.
    std::printf("%-22s %6.1f MiB  engine %8.1f ms (%5.0f MiB/s)   %-28s %8.1f ms   ratio %.2fx\n", name, mib, median(engine),
                mib / (median(engine) / 1000), command.c_str(), median(standard), median(engine) / median(standard));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const char* tmpdir = std::getenv("TMPDIR");
    // mkdtemp writes the unique suffix over the six X's in place, so the template must be a
    // mutable string.
    std::string base = (tmpdir ? fs::path(tmpdir) : fs::path("/tmp")) / "vornalith-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(base.data());

    const std::string json = make_json(100 * kMiB);
    write_file(dir / "data.json", json);
    compare("json.minify", TransformAction::json_minify, json, {"jq", "-c", ".", (dir / "data.json").string()}, rounds);
    compare("json.sort-keys", TransformAction::json_sort_keys, json, {"jq", "-S", ".", (dir / "data.json").string()}, rounds);

    const std::string xml = make_xml(50 * kMiB);
    write_file(dir / "data.xml", xml);
    compare("xml.format", TransformAction::xml_format, xml, {"xmllint", "--format", (dir / "data.xml").string()}, rounds);

    const std::string yaml = make_yaml(20 * kMiB);
    write_file(dir / "data.yaml", yaml);
    // A third of the rounds, but at least one so that median has a value: the default 3 gives 1,
    // and 9 gives 3.
    compare("yaml.to-json", TransformAction::yaml_to_json, yaml,
            {"python3", "-c", "import json, sys, yaml; json.dump(yaml.safe_load(open(sys.argv[1])), sys.stdout, indent=2)",
             (dir / "data.yaml").string()},
            std::max(1, rounds / 3));

    fs::remove_all(dir);
    return 0;
}

// The formatter helper: script failures, whole texts, order of requests, and a helper that runs away,
// is cancelled, killed, talks garbage or ends early never holds up the next request.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "formatter/runner.h"

namespace vornalith::formatter {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Status = FormatAnswer::Status;

// Answers kind "upper" with the text upper-cased, "throw" by throwing, "reject" through a rejected
// promise, "recurse" by overflowing the stack, "slow" after a busy loop, "spin" never, "hog" and
// "hoard" by taking memory (in arrays of numbers, and in small objects) until there is none, "hold"
// by holding as many MiB of numbers as the text says, and "join" by making a string longer than the
// engine allows.
constexpr const char* kScript = R"JS(
globalThis.vornalithFormat = function (kind, text, options) {
  globalThis.vornalithAnswer = undefined;
  if (kind === 'throw') throw new Error('boom\nstack');
  if (kind === 'recurse') { const f = (n) => f(n + 1) + 1; f(0); }
  if (kind === 'slow') { const end = Date.now() + 200; while (Date.now() < end) {} }
  if (kind === 'spin') { for (;;) {} }
  if (kind === 'hog') { const kept = []; for (;;) kept.push(new Array(1e5).fill(kept.length + 0.5)); }
  if (kind === 'hoard') { const kept = []; for (let i = 0; ; i++) kept.push({ i, s: 'x' + i }); }
  if (kind === 'hold') {
    const kept = [];
    for (let i = 0; i < Number(text) * 8; i++) kept.push(new Array(16384).fill(i + 0.5));
    text = String(kept.length);
  }
  if (kind === 'join') { const part = 'x'.repeat(1 << 24); text = new Array(160).fill(part).join(''); }
  Promise.resolve().then(() => {
    if (kind === 'reject') throw new TypeError('refused at line 3, column 4');
    globalThis.vornalithAnswer = { text: text.toUpperCase() + JSON.parse(options).suffix };
  }).catch((error) => { globalThis.vornalithAnswer = { error: String(error.message) }; });
};
)JS";

// A folder of this test process's own (ctest runs the tests of this program side by side), removed
// with everything in it when the process ends.
class TestFolder {
public:
    TestFolder() {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "formatter-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::filesystem::path test_file(const std::string& name) {
    static const TestFolder folder;
    return folder.path() / name;
}

std::filesystem::path write_file(const std::string& name, const std::string& content, bool executable = false) {
    const std::filesystem::path path = test_file(name);
    std::ofstream(path, std::ios::binary) << content;
    if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

RunnerOptions script_options(std::chrono::seconds budget = 10s) {
    static const std::filesystem::path script = write_file("formatter-test.js", kScript);
    RunnerOptions options;
    options.helper_arguments = {"--script", script.string()};
    options.time_budget = budget;
    options.memory_ceiling_mib = 256;
    return options;
}

FormatAnswer upper(FormatterRunner& runner, std::string_view text) {
    return runner.format("upper", text, R"({"suffix":"!"})");
}

// The children of this process (the helper of a runner), from every thread's list.
std::vector<pid_t> children() {
    std::vector<pid_t> out;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid = 0; list >> pid;) out.push_back(pid);
    }
    return out;
}

// Waits (a loaded machine may take its time) until the runner has started a helper, and so until
// some request has taken its turn; false when none came.
bool wait_for_helper(std::chrono::seconds within = 30s) {
    const auto deadline = Clock::now() + within;
    while (children().empty()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Kills every child from outside, as a user or the system might, and waits until each has ended
// (leaving it for its parent to collect).
void kill_children() {
    for (const pid_t pid : children()) {
        ::kill(pid, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
}

TEST(FormatterRunner, ScriptFailuresAnswerOneLineAndTheHelperGoesOn) {
    FormatterRunner runner(script_options());
    struct Case {
        const char* kind;
        std::string error;
    };
    const Case cases[] = {
        {"throw", "boom"},
        {"reject", "refused at line 3, column 4"},
        {"recurse", "Maximum call stack size exceeded."},
    };
    for (const Case& c : cases) {
        const FormatAnswer answer = runner.format(c.kind, "x", R"({"suffix":""})");
        EXPECT_EQ(answer.status, Status::failed) << c.kind;
        EXPECT_EQ(answer.text, c.error) << c.kind;
        EXPECT_EQ(upper(runner, "ok").text, "OK!") << "after " << c.kind;
    }
}

TEST(FormatterRunner, TextTravelsWholeBothWays) {
    FormatterRunner runner(script_options());
    std::string text(10u * 1024u * 1024u, 'a');
    text[5] = '\0';
    text.replace(100, 4, "\xC3\xA9\xE2\x82\xAC");  // é and € stay UTF-8
    const FormatAnswer answer = upper(runner, text);
    ASSERT_TRUE(answer.ok()) << answer.text;
    ASSERT_EQ(answer.text.size(), text.size() + 1);
    EXPECT_EQ(answer.text[5], '\0');
    EXPECT_EQ(answer.text.substr(100, 5), "\xC3\x89\xE2\x82\xAC");
    EXPECT_EQ(answer.text.back(), '!');
}

TEST(FormatterRunner, ConcurrentRequestsWaitTheirTurnAndAllAnswer) {
    FormatterRunner runner(script_options());
    std::atomic<bool> slow_started{false};
    auto slow = std::async(std::launch::async, [&] {
        slow_started = true;
        return runner.format("slow", "first", R"({"suffix":"1"})");
    });
    while (!slow_started) std::this_thread::yield();
    std::vector<std::future<FormatAnswer>> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::async(std::launch::async, [&runner, i] {
            return runner.format("upper", "next" + std::to_string(i), R"({"suffix":""})");
        }));
    }
    EXPECT_EQ(slow.get().text, "FIRST1");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(others[i].get().text, "NEXT" + std::to_string(i));
}

// Each case does one thing to a request, checks its answer, and then that the same runner formats
// the next request with a fresh helper. A format that still held the helper after a cancel or a kill
// would answer, and free the queue, only at its budget of 60 s: half of that tells the two apart and
// leaves a loaded machine all the time it needs to start a helper.
TEST(FormatterRunner, TheNextRequestIsServedWhateverHappenedToTheHelper) {
    constexpr auto kBudget = 60s;
    constexpr auto kWellWithinBudget = kBudget / 2;
    // A stand-in that misbehaves the first time it is started and is the real helper after that.
    const auto stand_in = [](const std::string& name, const std::string& misbehaviour) {
        const std::filesystem::path marker = test_file(name + ".started");
        std::filesystem::remove(marker);
        return write_file(name, "#!/bin/sh\nif [ -e '" + marker.string() + "' ]; then exec '" + find_helper().string() +
                                    "' \"$@\"; fi\n: > '" + marker.string() + "'\n" + misbehaviour + "\n",
                          true);
    };
    enum class Act { none, cancel, kill };
    struct Case {
        const char* name;
        const char* kind;
        Act act;
        std::filesystem::path helper;  // empty: the real helper
        Status status;
        std::string_view text;
    };
    const Case cases[] = {
        {"runaway", "spin", Act::none, {}, Status::failed, kTookTooLongMessage},
        {"memory in arrays", "hog", Act::none, {}, Status::failed, kTooMuchMemoryMessage},
        {"memory in objects", "hoard", Act::none, {}, Status::failed, kTooMuchMemoryMessage},
        {"string past the engine's length", "join", Act::none, {}, Status::failed, kTooLongMessage},
        {"cancelled while running", "spin", Act::cancel, {}, Status::cancelled, ""},
        {"killed while running", "spin", Act::kill, {}, Status::failed, kStoppedMessage},
        {"garbage answer", "upper", Act::none, stand_in("garbage", "printf 'garbage!garbage!'; exec sleep 30"),
         Status::failed, kUnreadableAnswerMessage},
        // Well framed, with a status no helper gives.
        {"unknown status", "upper", Act::none,
         stand_in("status", "printf '\\001\\0\\0\\0\\0\\0\\0\\0x\\0\\0\\0\\0\\0\\0\\0\\0'; exec sleep 30"),
         Status::failed, kUnreadableAnswerMessage},
        {"early exit", "upper", Act::none, stand_in("exit", "exit 3"), Status::failed, kStoppedMessage},
        {"silent", "upper", Act::none, stand_in("silent", "exec sleep 30"), Status::failed, kTookTooLongMessage},
    };
    for (const Case& c : cases) {
        // A short budget where running out of time is the point; the others get room to show theirs (under
        // load, filling the memory ceiling with small objects took more than a second of processor time).
        const auto budget = c.text == kTookTooLongMessage ? 1s : c.act == Act::none ? 10s : kBudget;
        RunnerOptions options = script_options(budget);
        options.helper = c.helper;
        FormatterRunner runner(std::move(options));
        std::atomic<bool> cancelled{false};
        std::thread actor([&] {
            if (c.act == Act::none) return;
            wait_for_helper();
            std::this_thread::sleep_for(100ms);  // into the format, most likely
            if (c.act == Act::cancel) cancelled = true;
            else kill_children();
        });
        const auto start = Clock::now();
        const FormatAnswer answer = runner.format(c.kind, "x", R"({"suffix":""})", &cancelled);
        const auto answered = Clock::now();
        actor.join();
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
        if (c.act != Act::none) {
            EXPECT_LT(answered - start, kWellWithinBudget) << c.name;
        }
        const auto sent = Clock::now();
        EXPECT_EQ(upper(runner, "next").text, "NEXT!") << "after " << c.name;
        EXPECT_LT(Clock::now() - sent, kWellWithinBudget) << "after " << c.name;
        EXPECT_TRUE(children().size() <= 1) << c.name;
    }
}

// The ceiling (256 MiB here) counts resident memory: the engine reserves far more address space than
// it touches, and a format holding well below the ceiling is not stopped.
TEST(FormatterRunner, TheMemoryCeilingCountsResidentMemory) {
    FormatterRunner runner(script_options());
    const FormatAnswer held = runner.format("hold", "160", R"({"suffix":""})");
    EXPECT_EQ(held.status, Status::formatted) << held.text;
    EXPECT_EQ(held.text, "1280");
    EXPECT_EQ(runner.format("hold", "400", R"({"suffix":""})").text, kTooMuchMemoryMessage);
    EXPECT_EQ(upper(runner, "next").text, "NEXT!");
}

TEST(FormatterRunner, AHelperKilledWhileIdleIsReplacedUnnoticed) {
    FormatterRunner runner(script_options());
    EXPECT_EQ(upper(runner, "one").text, "ONE!");
    kill_children();
    EXPECT_EQ(upper(runner, "two").text, "TWO!");
}

TEST(FormatterRunner, AnIdleHelperEndsAndTheNextRequestStartsAnother) {
    RunnerOptions options = script_options();
    options.idle_time = 100ms;
    FormatterRunner runner(std::move(options));
    EXPECT_EQ(upper(runner, "one").text, "ONE!");
    EXPECT_EQ(children().size(), 1u);
    const auto deadline = Clock::now() + 30s;  // a wait on the helper's end, generous for a loaded machine
    while (!children().empty() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(upper(runner, "two").text, "TWO!");
}

TEST(FormatterRunner, ARequestCancelledWhileWaitingLeavesTheQueue) {
    FormatterRunner runner(script_options(60s));
    std::atomic<bool> stop_first{false}, cancel_second{false};
    auto first = std::async(std::launch::async, [&] { return runner.format("spin", "x", "{}", &stop_first); });
    ASSERT_TRUE(wait_for_helper()) << "the first request never took its turn";
    auto second = std::async(std::launch::async, [&] { return runner.format("upper", "x", "{}", &cancel_second); });
    std::this_thread::sleep_for(100ms);  // in the queue by now, most likely; cancelled sooner, it answers the same
    cancel_second = true;
    EXPECT_EQ(second.get().status, Status::cancelled);  // while the first still runs
    stop_first = true;
    EXPECT_EQ(first.get().status, Status::cancelled);
}

TEST(FormatterRunner, AHelperThatCannotStartAnswersEveryRequest) {
    RunnerOptions broken = script_options();
    broken.helper_arguments.back() = write_file("formatter-broken.js", "this is not javascript (").string();
    FormatterRunner runner(std::move(broken));
    const FormatAnswer answer = upper(runner, "x");
    EXPECT_EQ(answer.status, Status::unavailable);
    EXPECT_TRUE(answer.text.starts_with(kFormattersFailedToStart)) << answer.text;

    RunnerOptions missing;
    missing.helper = "/nonexistent/vornalith-formatter";
    FormatterRunner nowhere(std::move(missing));
    EXPECT_EQ(upper(nowhere, "x").status, Status::unavailable);
}

TEST(FormatterRunner, TheBundledFormattersTakeABigText) {
    const std::string big(10u * 1024u * 1024u, 'x');
    const FormatAnswer answer = shared_formatter().format("json", "{\"a\":[1,2],\"big\":\"" + big + "\"}",
                                                          R"({"parser":"json","printWidth":120,"tabWidth":2})");
    ASSERT_TRUE(answer.ok()) << answer.text;
    EXPECT_TRUE(answer.text == "{\n  \"a\": [1, 2],\n  \"big\": \"" + big + "\"\n}\n") << answer.text.substr(0, 40);
    EXPECT_EQ(shared_formatter().format("nonsense", "x", R"({"parser":"nonsense"})").text,
              "Couldn't resolve parser \"nonsense\". Plugins must be explicitly added to the standalone bundle.");
}

// Markdown that the formatter library takes minutes over is stopped at the budget. Only the budget
// answers with this sentence; how soon it does on a loaded machine is the formatting benchmark's to say.
TEST(FormatterRunner, RunawayMarkdownIsStoppedWithinTheBudget) {
    RunnerOptions options;
    options.time_budget = 1s;
    FormatterRunner runner(std::move(options));
    std::string links;
    for (int i = 0; i < 50'000; ++i) links += "[a](";
    std::string dashes;
    for (int i = 0; i < 100'000; ++i) dashes += "- ";
    const std::string inputs[] = {
        std::string(100'000, '*') + "x" + std::string(100'000, '*'),
        dashes + "x",
        std::string(100'000, '[') + "x" + std::string(100'000, ']'),
        links,
    };
    for (const std::string& input : inputs) {
        const FormatAnswer answer = runner.format("markdown", input, R"({"parser":"markdown","printWidth":120})");
        EXPECT_EQ(answer.text, kTookTooLongMessage) << input.substr(0, 8);
    }
    const FormatAnswer after = runner.format("css", "a{color:red}", R"({"parser":"css"})");
    EXPECT_EQ(after.text, "a {\n  color: red;\n}\n");
}

}  // namespace
}  // namespace vornalith::formatter

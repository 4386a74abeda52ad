// The formatter thread: its context survives failing scripts, big inputs and concurrent requests.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "formatter/runner.h"

namespace vornalith::formatter {
namespace {

// Answers kind "upper" with the text upper-cased, "throw" by throwing, "reject" through a rejected
// promise, "recurse" by overflowing the stack, and "slow" after a busy loop.
constexpr const char* kScript = R"JS(
globalThis.vornalithFormat = function (kind, text, options) {
  globalThis.vornalithAnswer = undefined;
  if (kind === 'throw') throw new Error('boom\nstack');
  if (kind === 'recurse') { const f = (n) => f(n + 1) + 1; f(0); }
  if (kind === 'slow') { const end = Date.now() + 200; while (Date.now() < end) {} }
  Promise.resolve().then(() => {
    if (kind === 'reject') throw new TypeError('refused at line 3, column 4');
    globalThis.vornalithAnswer = { text: text.toUpperCase() + JSON.parse(options).suffix };
  }).catch((error) => { globalThis.vornalithAnswer = { error: String(error.message) }; });
};
)JS";

FormatterRunner& test_runner() {
    static FormatterRunner runner([] { return std::optional<std::string>(kScript); });
    return runner;
}

TEST(FormatterRunner, ScriptFailuresAnswerOneLineAndTheThreadGoesOn) {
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
        const FormatAnswer answer = test_runner().format(c.kind, "x", R"({"suffix":""})");
        EXPECT_FALSE(answer.ok) << c.kind;
        EXPECT_FALSE(answer.unavailable) << c.kind;
        EXPECT_EQ(answer.error, c.error) << c.kind;
        const FormatAnswer after = test_runner().format("upper", "ok", R"({"suffix":"!"})");
        EXPECT_EQ(after.text, "OK!") << "after " << c.kind;
    }
}

TEST(FormatterRunner, TextTravelsWholeBothWays) {
    std::string text(10u * 1024u * 1024u, 'a');
    text[5] = '\0';
    text.replace(100, 4, "\xC3\xA9\xE2\x82\xAC");  // é and € stay UTF-8
    const FormatAnswer answer = test_runner().format("upper", text, R"({"suffix":"."})");
    ASSERT_TRUE(answer.ok) << answer.error;
    ASSERT_EQ(answer.text.size(), text.size() + 1);
    EXPECT_EQ(answer.text[5], '\0');
    EXPECT_EQ(answer.text.substr(100, 5), "\xC3\x89\xE2\x82\xAC");
    EXPECT_EQ(answer.text.back(), '.');
}

TEST(FormatterRunner, ConcurrentRequestsWaitTheirTurnAndAllAnswer) {
    FormatterRunner runner([] { return std::optional<std::string>(kScript); });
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

TEST(FormatterRunner, AScriptThatCannotLoadAnswersEveryRequest) {
    FormatterRunner broken([] { return std::optional<std::string>("this is not javascript ("); });
    const FormatAnswer answer = broken.format("upper", "x", "{}");
    EXPECT_TRUE(answer.unavailable);
    EXPECT_TRUE(answer.error.starts_with("The code formatters failed to start: ")) << answer.error;
    FormatterRunner missing([] { return std::optional<std::string>(); });
    EXPECT_EQ(missing.format("upper", "x", "{}").error, kFormattersMissingMessage);
}

TEST(FormatterRunner, TheBundledFormattersTakeABigText) {
    const std::string big(10u * 1024u * 1024u, 'x');
    const FormatAnswer answer = shared_formatter().format("json", "{\"a\":[1,2],\"big\":\"" + big + "\"}",
                                                          R"({"parser":"json","printWidth":120,"tabWidth":2})");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_TRUE(answer.text == "{\n  \"a\": [1, 2],\n  \"big\": \"" + big + "\"\n}\n") << answer.text.substr(0, 40);
    EXPECT_EQ(shared_formatter().format("nonsense", "x", R"({"parser":"nonsense"})").error,
              "Couldn't resolve parser \"nonsense\". Plugins must be explicitly added to the standalone bundle.");
}

}  // namespace
}  // namespace vornalith::formatter

// Runs the code formatters (a script bundle) in a JavaScript context of their own on one thread.
//
// The context is created on the first request and kept for the next ones; requests arriving while it
// starts, or while another request formats, wait their turn in order. A script that throws, runs out
// of stack or fails to load answers an error; the thread stays usable.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vornalith::formatter {

struct FormatAnswer {
    bool ok = false;
    std::string text;   // the formatted text when ok
    std::string error;  // one line from the formatter otherwise
    bool unavailable = false;  // the script could not be loaded; `error` says why
};

// Gives the script to load into a new context, or nothing when there is none.
using ScriptSource = std::function<std::optional<std::string>()>;

// The script defines `vornalithFormat(kind, text, optionsJson)`, which leaves its answer in the
// global `vornalithAnswer` as {text} or {error} (settled by the time the call returns).
class FormatterRunner {
public:
    explicit FormatterRunner(ScriptSource source);
    ~FormatterRunner();
    FormatterRunner(const FormatterRunner&) = delete;
    FormatterRunner& operator=(const FormatterRunner&) = delete;

    // Blocks until the formatter thread has answered this request.
    FormatAnswer format(std::string_view kind, std::string_view text, std::string_view options_json);

private:
    struct Job {
        std::string kind, text, options;
        std::promise<FormatAnswer> answer;
    };
    class Context;

    void run();

    ScriptSource source_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // started by the first request
};

// The program's runner over the embedded bundle.
FormatterRunner& shared_formatter();

inline constexpr std::string_view kFormattersMissingMessage =
    "The code formatters are not part of this build.";

}  // namespace vornalith::formatter

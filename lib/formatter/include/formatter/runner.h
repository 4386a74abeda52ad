// Runs the code formatters (a script bundle) in a helper process, vornalith-formatter, so that a
// format can always be stopped and the script engine's memory stays out of the caller's process.
//
// The helper is started by the first request, kept for the next ones and ended after an idle time.
// Requests from every thread wait their turn in order. A cancelled request ends the helper at once;
// so does a format past its processor time (the kernel's limit, set in the helper) or its memory
// ceiling (resident memory, watched in the helper), a helper that stops answering, or an answer
// that cannot be read. That request gets one sentence naming the cause, and a fresh helper serves
// the next.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vornalith::formatter {

struct FormatAnswer {
    enum class Status {
        formatted,    // `text` is the formatted text
        failed,       // `text` is one line about the failure, from the formatter or about its stop
        unavailable,  // the formatters could not start: `text` says why
        cancelled,    // the request's cancel flag was set before it ended
    };
    Status status = Status::failed;
    std::string text;

    bool ok() const { return status == Status::formatted; }
};

// Half the machine's memory, at most 3 GiB: far above what formatting a large file takes.
std::uint64_t default_memory_ceiling_mib();

struct RunnerOptions {
    // Empty: `find_helper()`.
    std::filesystem::path helper;
    // Passed to the helper after the limits (the tests load scripts of their own with --script).
    std::vector<std::string> helper_arguments;
    // Processor time one format may take, counted over all the helper's threads: the engine
    // compiles and collects garbage beside the script, so 1 MB of TypeScript takes about 10 s of it
    // in 4 to 5 s. A helper that does not answer within twice this (stopped, or starved of
    // processor time) is ended too.
    std::chrono::seconds time_budget{20};
    // Resident memory the helper may take beyond what it holds once the formatters are loaded.
    std::uint64_t memory_ceiling_mib = default_memory_ceiling_mib();
    std::chrono::milliseconds idle_time{60000};
};

class FormatterRunner {
public:
    explicit FormatterRunner(RunnerOptions options = {});
    ~FormatterRunner();
    FormatterRunner(const FormatterRunner&) = delete;
    FormatterRunner& operator=(const FormatterRunner&) = delete;

    // Blocks until this request is answered. `cancelled`, when given, is watched while the request
    // waits and while it runs.
    FormatAnswer format(std::string_view kind, std::string_view text, std::string_view options_json,
                        const std::atomic<bool>* cancelled = nullptr);

private:
    struct Job {
        std::string_view kind, text, options;
        const std::atomic<bool>* cancelled;
        std::promise<FormatAnswer> answer;
    };
    class Helper;

    void run();

    RunnerOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // started by the first request; the helper's parent
};

// The program's runner.
FormatterRunner& shared_formatter();

// The helper executable: libexec/vornalith/vornalith-formatter in the running program's folder or one of its first few parents (the installed layout has it in
// <prefix>/libexec beside <prefix>/bin; the build tree in <build>/libexec). Empty when none is there.
std::filesystem::path find_helper();

inline constexpr std::string_view kFormattersMissingMessage = "The code formatters are not part of this build.";
inline constexpr std::string_view kFormattersFailedToStart = "The code formatters failed to start: ";
inline constexpr std::string_view kTookTooLongMessage = "The formatter took too long and was stopped.";
inline constexpr std::string_view kTooMuchMemoryMessage = "The formatter used too much memory and was stopped.";
// The script engine refused a string past its length limit: the text, or what it became.
inline constexpr std::string_view kTooLongMessage = "The text is too long for the formatter.";
inline constexpr std::string_view kStoppedMessage = "The formatter stopped unexpectedly.";
inline constexpr std::string_view kUnreadableAnswerMessage = "The formatter gave an answer that could not be read.";

}  // namespace vornalith::formatter

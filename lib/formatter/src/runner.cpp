#include "formatter/runner.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "frames.h"

extern char** environ;

namespace vornalith::formatter {

namespace {

using Clock = std::chrono::steady_clock;

// How often a running request looks at its cancel flag and its deadline.
constexpr std::chrono::milliseconds kTick{20};

// An answer far larger than any formatter writes for the text is taken for garbage.
std::uint64_t answer_limit(std::size_t text_size) {
    return std::max<std::uint64_t>(std::uint64_t{64} << 20, std::uint64_t{16} * text_size);
}

FormatAnswer failed(std::string_view message) { return {FormatAnswer::Status::failed, std::string(message)}; }

}  // namespace

std::uint64_t default_memory_ceiling_mib() {
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    const std::uint64_t half = pages > 0 && page_size > 0
                                   ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 2 >> 20
                                   : 3072;
    return std::min<std::uint64_t>(half, 3072);
}

std::filesystem::path find_helper() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path dir = program.parent_path();
    for (int up = 0; up < 4; ++up) {
        const std::filesystem::path candidate = dir / "libexec/vornalith/vornalith-formatter";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (!dir.has_relative_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

// One helper process at a time, driven by the runner's thread only.
class FormatterRunner::Helper {
public:
    explicit Helper(const RunnerOptions& options) : options_(options) {}
    ~Helper() { stop(); }

    FormatAnswer serve(const Job& job) {
        if (is_cancelled(job)) return {FormatAnswer::Status::cancelled, {}};
        // A helper that has ended or said something unasked since its last answer is replaced.
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) forget();
        if (pid_ > 0 && has_unasked_output()) stop();
        if (pid_ <= 0) {
            if (auto error = start()) return {FormatAnswer::Status::unavailable, std::move(*error)};
        }
        const std::string headers[] = {field_header(job.kind.size()), field_header(job.options.size()),
                                       field_header(job.text.size())};
        std::string_view request[] = {headers[0], job.kind, headers[1], job.options, headers[2], job.text};
        std::size_t part = 0;
        MessageReader reader(kAnswerFields, answer_limit(job.text.size()));
        const auto deadline = Clock::now() + 2 * options_.time_budget;
        for (;;) {
            if (is_cancelled(job)) {
                stop();
                return {FormatAnswer::Status::cancelled, {}};
            }
            if (Clock::now() >= deadline) {
                stop();
                return failed(kTookTooLongMessage);
            }
            while (part < std::size(request) && request[part].empty()) ++part;
            const bool sending = part < std::size(request);
            pollfd channel{fd_, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            if (::poll(&channel, 1, static_cast<int>(kTick.count())) <= 0) continue;
            if (sending && (channel.revents & POLLOUT)) {
                const ssize_t n = ::send(fd_, request[part].data(), request[part].size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) request[part].remove_prefix(static_cast<std::size_t>(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR) return ended();
            }
            if (!(channel.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return ended();
            switch (reader.feed(std::string_view(buffer_.data(), static_cast<std::size_t>(n)))) {
            case MessageReader::State::partial:
                continue;
            case MessageReader::State::malformed:
                stop();
                return failed(kUnreadableAnswerMessage);
            case MessageReader::State::complete:
                // An answer before the whole request was taken is no answer to it.
                if (sending) break;
                return answer(reader.fields());
            }
            stop();
            return failed(kUnreadableAnswerMessage);
        }
    }

    // Ends the helper at once; it holds nothing that needs saving.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        forget();
    }

private:
    // The sentence why the helper could not be started, or nothing.
    std::optional<std::string> start() {
        const std::filesystem::path path = options_.helper.empty() ? find_helper() : options_.helper;
        if (path.empty()) return std::string(kFormattersMissingMessage);
        int channel[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return start_error(errno);

        std::vector<std::string> arguments = {path.string(), "--cpu-seconds",
                                              std::to_string(options_.time_budget.count()), "--memory-mib",
                                              std::to_string(options_.memory_ceiling_mib)};
        arguments.insert(arguments.end(), options_.helper_arguments.begin(), options_.helper_arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        // The helper's input and output are its end of the channel; it inherits nothing else, no
        // blocked signals and no ignored ones.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, channel[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&files, channel[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, path.c_str(), &files, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        ::close(channel[1]);
        if (error != 0) {
            ::close(channel[0]);
            return start_error(error);
        }
        pid_ = pid;
        fd_ = channel[0];
        return std::nullopt;
    }

    static std::string start_error(int error) {
        return std::string(kFormattersFailedToStart) + std::strerror(error) + ".";
    }

    static bool is_cancelled(const Job& job) {
        return job.cancelled && job.cancelled->load(std::memory_order_relaxed);
    }

    // Bytes, or the end of the channel, where no answer is due.
    bool has_unasked_output() const {
        pollfd channel{fd_, POLLIN, 0};
        return ::poll(&channel, 1, 0) != 0;
    }

    FormatAnswer answer(std::vector<std::string>& fields) {
        const std::string& status = fields[0];
        std::string& text = fields[1];
        switch (status.size() == 1 ? static_cast<AnswerStatus>(status[0]) : AnswerStatus{}) {
        case AnswerStatus::formatted:
            return {FormatAnswer::Status::formatted, std::move(text)};
        case AnswerStatus::failed:
            return {FormatAnswer::Status::failed, std::move(text)};
        case AnswerStatus::unavailable:
            return {FormatAnswer::Status::unavailable, std::move(text)};
        case AnswerStatus::too_long:
            stop();  // its heap is as large as it may grow; a fresh one starts small
            return failed(kTooLongMessage);
        }
        stop();
        return failed(kUnreadableAnswerMessage);
    }

    // The channel closed or broke before the answer was complete: the helper has ended or is
    // ending; its exit says why.
    FormatAnswer ended() {
        ::kill(pid_, SIGKILL);  // a helper that only closed its output ends too
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        forget();
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return failed(kTookTooLongMessage);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kMemoryCeilingExit) return failed(kTooMuchMemoryMessage);
        return failed(kStoppedMessage);
    }

    void forget() {
        ::close(fd_);
        fd_ = -1;
        pid_ = -1;
    }

    const RunnerOptions& options_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_ = std::string(std::size_t{1} << 16, '\0');
};

FormatterRunner::FormatterRunner(RunnerOptions options) : options_(std::move(options)) {}

FormatterRunner::~FormatterRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

FormatAnswer FormatterRunner::format(std::string_view kind, std::string_view text, std::string_view options_json,
                                     const std::atomic<bool>* cancelled) {
    Job job{kind, text, options_json, cancelled, {}};
    auto answer = job.answer.get_future();
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        jobs_.push_back(&job);
    }
    wake_.notify_all();
    if (cancelled == nullptr) return answer.get();
    // A request cancelled while it waits leaves the queue; one that runs is stopped by the thread.
    while (answer.wait_for(kTick) != std::future_status::ready) {
        if (!cancelled->load(std::memory_order_relaxed)) continue;
        std::lock_guard lock(mutex_);
        if (auto queued = std::find(jobs_.begin(), jobs_.end(), &job); queued != jobs_.end()) {
            jobs_.erase(queued);
            return {FormatAnswer::Status::cancelled, {}};
        }
    }
    return answer.get();
}

void FormatterRunner::run() {
    Helper helper(options_);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wake_.wait_for(lock, options_.idle_time, [this] { return stopping_ || !jobs_.empty(); })) {
            lock.unlock();
            helper.stop();
            lock.lock();
            continue;
        }
        if (stopping_) return;
        Job* job = jobs_.front();
        jobs_.pop_front();
        lock.unlock();
        FormatAnswer answer = helper.serve(*job);
        job->answer.set_value(std::move(answer));
        lock.lock();
    }
}

FormatterRunner& shared_formatter() {
    // Never destroyed: its helper ends with the thread that started it, at the program's exit.
    static FormatterRunner* runner = new FormatterRunner();
    return *runner;
}

}  // namespace vornalith::formatter

// vornalith-formatter: the code formatters in a process of their own, so that the core can stop a
// runaway format by ending the process. Serves requests from its standard input and answers on its
// standard output (formatter/frames.h), one at a time, until the input ends.
//
//   vornalith-formatter [--cpu-seconds N] [--memory-mib N] [--script FILE]
//
// --cpu-seconds: processor time one request may take (the kernel ends the process past it);
// --memory-mib: resident memory the process may take beyond what it holds once the script is
//   loaded (past it the process ends with kMemoryCeilingExit);
// --script: a formatter script to load in place of the embedded bundle.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "frames.h"
#include "helper/script_context.h"

namespace {

using namespace vornalith::formatter;

struct Settings {
    rlim_t cpu_seconds = 0;  // 0: no limit
    std::uint64_t memory_bytes = 0;  // 0: no ceiling
    std::optional<std::string> script_file;
};

bool parse_arguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        char* end = nullptr;
        const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
        const bool number = *argv[i + 1] != '\0' && *end == '\0';
        if (name == "--cpu-seconds" && number) settings.cpu_seconds = value;
        else if (name == "--memory-mib" && number) settings.memory_bytes = value << 20;
        else if (name == "--script") settings.script_file = argv[i + 1];
        else return false;
    }
    return argc % 2 == 1;
}

std::optional<std::string> read_script(const Settings& settings) {
    if (!settings.script_file) return unpack_bundle();
    std::ifstream in(*settings.script_file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Resident memory of the process now, in bytes.
std::uint64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The ceiling counts resident memory, what the machine really gives the process: the engine
// reserves tens of gigabytes of address space up front and touches a fraction of it, so a limit on
// address space (RLIMIT_DATA, RLIMIT_AS) stops an ordinary format far below the ceiling, and the
// engine's collector then struggles for minutes against the refusals before it gives up. A watch
// thread reads the resident size every few milliseconds and ends the process past the ceiling.
void watch_resident_memory(std::uint64_t ceiling) {
    std::thread([ceiling] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (resident_bytes() > ceiling) ::_exit(kMemoryCeilingExit);
        }
    }).detach();
}

void limit(int resource, rlim_t soft) {
    rlimit current{};
    getrlimit(resource, &current);
    current.rlim_cur = std::min(soft, current.rlim_max);
    setrlimit(resource, &current);
}

double cpu_seconds_used() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads one request; false at the end of the input or on a request that cannot be read.
bool read_request(int fd, std::vector<std::string>& fields) {
    MessageReader reader(kRequestFields, UINT64_MAX);
    std::string buffer(1 << 16, '\0');
    while (reader.state() == MessageReader::State::partial) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (reader.state() != MessageReader::State::complete) return false;
    fields = std::move(reader.fields());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse_arguments(argc, argv, settings)) {
        std::fprintf(stderr, "usage: vornalith-formatter [--cpu-seconds N] [--memory-mib N] [--script FILE]\n");
        return 2;
    }
    // Ends with the thread that started it, and a process stopped at a limit leaves no core file.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_DUMPABLE, 0);
    limit(RLIMIT_CORE, 0);
    std::signal(SIGXCPU, SIG_DFL);
    // The requests' channel gets a descriptor of its own; anything the engine prints goes to stderr.
    const int in = ::dup(STDIN_FILENO), out = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDIN_FILENO);

    ScriptContext context(read_script(settings));
    if (settings.memory_bytes > 0) watch_resident_memory(resident_bytes() + settings.memory_bytes);

    std::vector<std::string> request;
    while (read_request(in, request)) {
        if (settings.cpu_seconds > 0) {
            limit(RLIMIT_CPU, static_cast<rlim_t>(cpu_seconds_used()) + 1 + settings.cpu_seconds);
        }
        ScriptAnswer answer = context.format(request[0], request[2], request[1]);
        request.clear();
        const char status = static_cast<char>(answer.status);
        if (!write_all(out, field_header(1) + status + field_header(answer.text.size())) ||
            !write_all(out, answer.text)) {
            return 1;
        }
    }
    return 0;
}

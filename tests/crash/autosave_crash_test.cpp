// The real command path killed with SIGKILL while text is being saved: a new jotta is created,
// rewritten and flushed again and again, and the process dies at a random moment. Whatever is left
// in the notes folder must be a complete version of the text, never empty and never a mix.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRuns = 100;
constexpr int kVersions = 8;

std::string version(int i) {
    return "version " + std::to_string(i) + ": " + std::string(256 * 1024 + i * 4099, static_cast<char>('a' + i));
}

// Activates an untitled buffer, then saves, rewrites and flushes it: every fourth version is
// flushed before a switch, so that the next save makes a new jotta.
std::string script() {
    const std::string activate =
        R"(autosave_activate_untitled {"languageHint":"text","eol":"lf","encoding":"utf-8"})" "\n";
    std::string lines = activate;
    for (int i = 1; i <= kVersions; ++i) {
        const std::string g = std::to_string(i);
        lines += R"(autosave_notify_changed {"generation":)" + g + "}\n";
        if (i % 4 == 0) {
            lines += R"(autosave_flush_before_switch {"generation":)" + g + R"(,"content":")" + version(i) + "\"}\n";
            lines += activate;
        } else {
            lines += R"(save_untitled_jotta {"languageHint":"text","content":")" + version(i) + "\"}\n";
        }
    }
    return lines;
}

class KilledRun {
public:
    KilledRun() {
        std::string pattern = (fs::temp_directory_path() / "vornalith-crash-XXXXXX").string();
        home_ = ::mkdtemp(pattern.data());
    }
    ~KilledRun() {
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    fs::path notes() const { return home_ / "Documents" / "Vornalith"; }

    // Starts the tool and feeds it the script from a thread; answers the child's pid.
    pid_t start(const std::string& lines) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[0], 0);
            ::close(fds[0]);
            ::close(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::setenv("HOME", home_.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
            ::setenv("XDG_DOCUMENTS_DIR", (home_ / "Documents").c_str(), 1);
            ::execl(VORNALITH_INVOKE, VORNALITH_INVOKE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        feeder_ = std::thread([fd = fds[1], &lines] {
            std::size_t done = 0;
            while (done < lines.size()) {
                const ssize_t n = ::write(fd, lines.data() + done, lines.size() - done);
                if (n <= 0) break;  // the child is gone
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
        return pid;
    }

    int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        feeder_.join();
        return status;
    }

    std::vector<fs::path> jottas() const {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(notes(), ec)) {
            if (item.path().filename().string().front() != '.') found.push_back(item.path());
        }
        return found;
    }

private:
    fs::path home_;
    std::thread feeder_;
};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutosaveCrash, EveryJottaLeftAfterAKillIsACompleteVersion) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string lines = script();
    std::set<std::string> versions;
    for (int i = 1; i <= kVersions; ++i) versions.insert(version(i));

    // An uninterrupted run: how long the script takes, and what it leaves (three flushed jottas).
    std::chrono::microseconds full{};
    {
        KilledRun run;
        const auto started = std::chrono::steady_clock::now();
        const int status = run.wait(run.start(lines));
        full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::set<std::string> left;
        for (const auto& jotta : run.jottas()) left.insert(read(jotta));
        EXPECT_EQ(left, (std::set<std::string>{version(4), version(8)}));
        std::cout << "uninterrupted run: " << full.count() << " us" << std::endl;
    }

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, full.count());
    int checked = 0;
    for (int i = 0; i < kRuns; ++i) {
        KilledRun run;
        const pid_t pid = run.start(lines);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        run.wait(pid);
        for (const auto& jotta : run.jottas()) {
            const std::string content = read(jotta);
            EXPECT_TRUE(versions.count(content))
                << "run " << i << ": " << jotta << " holds " << content.size() << " bytes that are no version";
            ++checked;
        }
    }
    EXPECT_GT(checked, kRuns / 2) << "the kills came too early to test anything";
}

}  // namespace

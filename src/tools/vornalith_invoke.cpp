// vornalith-invoke: runs commands through the program's dispatcher, state objects and data
// directory, without a window.
//
// One-shot, with COMMAND [JSON-ARGS]: the answer on standard output (JSON, or the raw bytes of a
// binary result) and exit 0, or the failure's value on standard error and exit 1. Events are
// printed on standard error as "event NAME PAYLOAD", channel messages as "channel MESSAGE".
//
// Line mode, without arguments: one "COMMAND JSON-ARGS" request per input line, all sharing one
// state. Every line of standard output is one JSON value, so that a program can read the stream:
// per request exactly one answer line (the JSON answer, {"error": VALUE}, or {"bytes": BASE64} for a
// binary result), and, as they happen, {"event": NAME, "payload": VALUE} and
// {"channel": ID, "message": VALUE}. The messages a request causes come before its answer.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "app/setup.h"
#include "base/json_read.h"
#include "headless/headless_app.h"
#include "transform/actions/base64.h"

using vornalith::HeadlessApp;
using vornalith::Json;
using vornalith::Outcome;

namespace {

constexpr std::string_view kChannelEvent = "channel:";

// Events come from worker threads too: every line is written whole.
std::mutex output_mutex;

template <typename... Parts>
void write_line(std::ostream& stream, const Parts&... parts) {
    std::lock_guard lock(output_mutex);
    (stream << ... << parts) << std::endl;
}

// Text that is not UTF-8 (a path of the file system, say) is written with replacement characters
// rather than ending the tool.
std::string dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One-shot: prints the answer; answers whether the command succeeded.
bool print_answer(const HeadlessApp::Answer& answer) {
    const Outcome& outcome = answer.outcome;
    if (!answer.found || !outcome.ok()) {
        write_line(std::cerr, dump(outcome.value()));
        return false;
    }
    if (outcome.kind() == Outcome::Kind::Bytes) {
        std::lock_guard lock(output_mutex);
        const std::string_view bytes = outcome.data().view();
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    } else {
        write_line(std::cout, dump(outcome.value()));
    }
    return true;
}

// Line mode: the answer as one JSON line; answers whether the command succeeded.
bool print_answer_line(const HeadlessApp::Answer& answer) {
    namespace b64 = vornalith::transform::actions;
    const Outcome& outcome = answer.outcome;
    if (!answer.found || !outcome.ok()) {
        write_line(std::cout, dump(Json{{"error", outcome.value()}}));
        return false;
    }
    if (outcome.kind() == Outcome::Kind::Bytes) {
        write_line(std::cout, dump(Json{{"bytes", b64::base64_encode(outcome.data().view(), b64::Base64Alphabet::standard,
                                                                      b64::Base64Padding::required)}}));
    } else {
        write_line(std::cout, dump(outcome.value()));
    }
    return true;
}

// Channel messages arrive as events "channel:ID" carrying {seq, message}. The message (a chunk of a
// transformation's result, say) is written straight from the payload, not copied into a line's value.
void print_event(bool line_mode, const std::string& event, const Json& payload) {
    if (event.starts_with(kChannelEvent)) {
        if (!line_mode) {
            write_line(std::cerr, "channel ", dump(payload.at("message")));
            return;
        }
        const std::string id = event.substr(kChannelEvent.size());
        Json channel = id;
        try {
            channel = std::stoull(id);
        } catch (const std::exception&) {
            // not a number: kept as its text
        }
        write_line(std::cout, R"({"channel":)", dump(channel), R"(,"message":)", dump(payload.at("message")), "}");
        return;
    }
    if (line_mode) {
        write_line(std::cout, dump(Json{{"event", event}, {"payload", payload}}));
    } else {
        write_line(std::cerr, "event ", event, " ", dump(payload));
    }
}

// `args_text` is the request's JSON, used as scratch space while it is read.
HeadlessApp::Answer run(HeadlessApp& app, const std::string& command, std::string& args_text) {
    Json args = Json::object();
    if (!args_text.empty()) {
        std::optional<vornalith::DuplicateKey> duplicate;
        args = vornalith::read_json_in_place(args_text, &duplicate);
        if (args.is_discarded()) {
            HeadlessApp::Answer answer;
            answer.outcome = Outcome::fail(duplicate ? vornalith::duplicate_key_error(command, *duplicate)
                                                     : "The arguments are not valid JSON.");
            return answer;
        }
    }
    args_text.clear();
    args_text.shrink_to_fit();  // a large request's text is not kept beside its arguments
    return app.invoke(command, std::move(args));
}

// Reads standard input a line at a time: each read takes what has arrived, up to a large block (a
// request line can be hundreds of MB), so that a program writing one request and waiting for its
// answer gets it while its end of the input stays open.
class LineReader {
public:
    // The next line without its line ending, or false at the end of the input.
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            if (start_ == end_ && !fill()) return !line.empty();
            const char* begin = buffer_.data() + start_;
            const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
            const std::size_t taken = newline ? static_cast<std::size_t>(newline - begin) : end_ - start_;
            line.append(begin, taken);
            start_ += taken;
            if (newline) {
                ++start_;
                if (line.ends_with('\r')) line.pop_back();
                return true;
            }
        }
    }

private:
    bool fill() {
        start_ = end_ = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            end_ = static_cast<std::size_t>(n);
            return true;
        }
    }

    std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 20);
    std::size_t start_ = 0, end_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool line_mode = argc < 2;
    HeadlessApp app;
    app.set_event_sink([line_mode](const std::string&, const std::string& event, const Json& payload) {
        print_event(line_mode, event, payload);
    });
    if (auto error = vornalith::setup_core(app)) {
        std::cerr << "Failed to setup app: " << *error << std::endl;
        return 1;
    }
    if (!line_mode) {
        std::string args = argc >= 3 ? argv[2] : "";
        return print_answer(run(app, argv[1], args)) ? 0 : 1;
    }
    LineReader input;
    std::string line;
    bool all_ok = true;
    while (input.next(line)) {
        if (line.empty()) continue;
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        line.erase(0, space == std::string::npos ? line.size() : space + 1);  // the arguments, in place
        all_ok = print_answer_line(run(app, command, line)) && all_ok;
    }
    return all_ok ? 0 : 1;
}

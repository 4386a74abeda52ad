// vornalith-invoke: runs commands through the program's dispatcher, state objects and data
// directory, without a window. With COMMAND [JSON-ARGS] it runs one command; without arguments it
// reads "COMMAND JSON-ARGS" lines from standard input and answers each on one line, so that a
// sequence shares its state. Events are printed on standard error as "event NAME PAYLOAD", and the
// messages a command sends on its channel as "channel MESSAGE" (one-shot) or, in line mode, framed
// with the number of the input line whose command sent them: "channel LINE MESSAGE".
#include <cstdio>
#include <iostream>
#include <string>

#include "app/setup.h"
#include "base/json_read.h"
#include "headless/headless_app.h"

using vornalith::HeadlessApp;
using vornalith::Json;
using vornalith::Outcome;

namespace {

// Prints the answer; answers whether the command succeeded.
bool print_answer(const HeadlessApp::Answer& answer) {
    const Outcome& outcome = answer.outcome;
    if (!answer.found || !outcome.ok()) {
        std::cerr << outcome.value().dump() << std::endl;
        return false;
    }
    if (outcome.kind() == Outcome::Kind::Bytes) {
        std::fwrite(outcome.data().data(), 1, outcome.data().size(), stdout);
        std::fflush(stdout);
    } else {
        std::cout << outcome.value().dump() << std::endl;
    }
    return true;
}

HeadlessApp::Answer run(HeadlessApp& app, const std::string& command, const std::string& args_text) {
    Json args = Json::object();
    if (!args_text.empty()) {
        args = read_json(args_text);
        if (args.is_discarded()) {
            HeadlessApp::Answer answer;
            answer.outcome = Outcome::fail("The arguments are not valid JSON.");
            return answer;
        }
    }
    return app.invoke(command, std::move(args));
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessApp app;
    std::size_t line_number = 0;  // 0 in one-shot mode
    app.set_event_sink([&line_number](const std::string&, const std::string& event, const Json& payload) {
        // Channel messages arrive as events "channel:ID" carrying {seq, message}.
        if (event.starts_with("channel:")) {
            std::cerr << "channel " << (line_number ? std::to_string(line_number) + " " : "")
                      << payload.at("message").dump() << std::endl;
            return;
        }
        std::cerr << "event " << event << " " << payload.dump() << std::endl;
    });
    if (auto error = vornalith::setup_core(app)) {
        std::cerr << "Failed to setup app: " << *error << std::endl;
        return 1;
    }
    if (argc >= 2) {
        return print_answer(run(app, argv[1], argc >= 3 ? argv[2] : "")) ? 0 : 1;
    }
    std::string line;
    bool all_ok = true;
    while (std::getline(std::cin, line)) {
        ++line_number;
        if (line.empty()) continue;
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string args = space == std::string::npos ? "" : line.substr(space + 1);
        all_ok = print_answer(run(app, command, args)) && all_ok;
    }
    return all_ok ? 0 : 1;
}

// The dispatcher's answers: routing by exact name, argument extraction errors and their texts.
#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "app/update_operations.h"
#include "base/formats.h"
#include "headless/headless_app.h"

namespace vornalith {
namespace {

Json error_of(const HeadlessApp::Answer& answer) {
    // A wrong success is recorded without stopping the test, so the caller's comparison still
    // shows the value that came back.
    EXPECT_FALSE(answer.ok);
    return answer.outcome.value();
}

// A request of the command "probe" with these arguments, for reading them through CommandCall.
CommandRequest probe_request(HeadlessApp& app, Json args) {
    CommandRequest request;
    request.name = "probe";
    request.payload = std::move(args);
    // The request holds a plain pointer, so the app must outlive it.
    request.app = &app;
    return request;
}

TEST(Dispatcher, NamesMatchExactly) {
    HeadlessApp app;
    // The last name needs its explicit length of 14, which is 12 letters and underscores, a zero
    // byte and an x. Without it the string would end at the zero byte and become the valid name.
    for (const std::string name : {std::string("x"), std::string("Get_app_info"), std::string("get_app_info "),
                                   std::string("plugin:get_app_info"), std::string(),
                                   std::string("get_app_info\0x", 14)}) {
        const auto answer = app.invoke(name, Json::object());
        // The found flag separates an unknown name from a known command that answered with an
        // error.
        EXPECT_FALSE(answer.found) << name;
        EXPECT_EQ(error_of(answer), "Command " + name + " not found");
    }
    EXPECT_TRUE(app.invoke("get_app_info", Json::object()).ok);
}

TEST(Dispatcher, ArgumentErrorsNameKeyCommandAndReason) {
    HeadlessApp app;
    struct Case {
        const char* command;
        Json args;
        std::string error;
    };
    // A missing key, a null, a wrong type and an unknown variant get different reasons after the
    // same opening, which names the key and the command. Variants are case-sensitive, so "License"
    // is refused although "license" exists.
    const Case cases[] = {
        {"set_menu_word_wrap", Json::object(),
         "invalid args `checked` for command `set_menu_word_wrap`: command set_menu_word_wrap missing required key checked"},
        {"set_menu_word_wrap", Json{{"checked", nullptr}},
         "invalid args `checked` for command `set_menu_word_wrap`: invalid type: null, expected a value"},
        {"set_menu_word_wrap", Json{{"checked", "true"}},
         "invalid args `checked` for command `set_menu_word_wrap`: invalid type: string \"true\", expected a boolean"},
        {"open_about_link", Json{{"target", 3}},
         "invalid args `target` for command `open_about_link`: invalid type: integer `3`, expected a string"},
        {"open_about_link", Json{{"target", "License"}},
         "invalid args `target` for command `open_about_link`: unknown variant `License`, expected one of `license`, "
         "`releases`, `releaseNotes`, `repository`"},
        {"open_about_link", Json{{"target", "releaseNotes"}, {"version", 1}},
         "invalid args `version` for command `open_about_link`: invalid type: integer `1`, expected a string"},
        // A payload that is no object has no members.
        {"set_menu_save_enabled", Json::array({true}),
         "invalid args `enabled` for command `set_menu_save_enabled`: command set_menu_save_enabled missing required key enabled"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(app.invoke(c.command, c.args)), c.error) << c.command << c.args.dump();
}

TEST(Dispatcher, ErrorsEchoAtMostAHundredCharactersOfTheWrongValue) {
    HeadlessApp app;
    const std::string huge(2'000'000, 'w');
    // The limit is 100 characters, and the ellipsis comes on top of them to mark the cut.
    const std::string shown = std::string(100, 'w') + "\u2026";
    EXPECT_EQ(error_of(app.invoke("open_about_link", Json{{"target", huge}})),
              "invalid args `target` for command `open_about_link`: unknown variant `" + shown +
                  "`, expected one of `license`, `releases`, `releaseNotes`, `repository`");
    // In this message the opening quote counts towards the hundred, which leaves room for 99
    // letters, and the closing quote falls behind the cut.
    EXPECT_EQ(error_of(app.invoke("set_menu_word_wrap", Json{{"checked", huge}})),
              "invalid args `checked` for command `set_menu_word_wrap`: invalid type: string \"" +
                  std::string(99, 'w') + "\u2026, expected a boolean");
    EXPECT_EQ(error_of(app.invoke(huge, Json::object())), "Command " + shown + " not found");
    EXPECT_EQ(parse_document_encoding(huge).error(), "Unsupported character encoding: " + shown);
    EXPECT_EQ(parse_line_ending(huge).error(), "Unsupported line ending: " + shown);
    // Characters, not bytes: a multi-byte character is never cut.
    std::string euros;
    // The euro sign takes three bytes in UTF-8, so the text is 450 bytes long and its first 100
    // characters are exactly 300 bytes. A limit in bytes would stop after 33 signs and split the
    // next one.
    for (int i = 0; i < 150; ++i) euros += "\u20ac";
    EXPECT_EQ(echoed_value(euros), euros.substr(0, 300) + "\u2026");
    EXPECT_EQ(echoed_value("short"), "short");
}

TEST(Dispatcher, OptionalNullAndAbsentAreTheSameAndExtraMembersAreIgnored) {
    HeadlessApp app;
    // Neither call fails while the arguments are read: both reach the command's own check, which
    // asks for a version. A required argument differs here, since null and absent are refused
    // there with separate reasons.
    const auto absent = app.invoke("open_about_link", Json{{"target", "releaseNotes"}});
    const auto null = app.invoke("open_about_link", Json{{"target", "releaseNotes"}, {"version", nullptr}});
    EXPECT_EQ(error_of(absent), "A release version is required.");
    EXPECT_EQ(error_of(null), "A release version is required.");
    EXPECT_TRUE(app.invoke("set_menu_word_wrap", Json{{"checked", true}, {"unrelated", "x"}}).ok);
}

TEST(Dispatcher, BytesPayloadFailsOnTheFirstJsonArgumentOnly) {
    HeadlessApp app;
    // The payload is not refused on arrival. The error appears when the command asks for its first
    // JSON argument, so it can name that key.
    EXPECT_EQ(error_of(app.invoke_raw("set_menu_word_wrap", RawRequest{"abc", {}})),
              "invalid args `checked` for command `set_menu_word_wrap`: command set_menu_word_wrap expected a value for "
              "key checked but the IPC call used a bytes payload");
    // A command without JSON arguments accepts any payload.
    EXPECT_TRUE(app.invoke_raw("get_app_info", RawRequest{"abc", {{"x-a", "1"}}}).ok);
}

TEST(Dispatcher, UnsignedArgumentsRefuseNegativesAndFractions) {
    HeadlessApp app;
    for (const Json& value : {Json(-1), Json(1.5), Json("1")}) {
        auto request = probe_request(app, Json{{"requestId", value}});
        CommandCall call(request);
        try {
            // A refused value throws, so the next line is reached just when the value was wrongly
            // accepted.
            call.arg<std::uint64_t>("requestId");
            ADD_FAILURE() << value.dump();
        } catch (const CommandError& error) {
            // The rest of the sentence depends on the kind of value, so the check covers the
            // common start, up to the word invalid.
            EXPECT_EQ(error.value.get<std::string>().rfind("invalid args `requestId` for command `probe`: invalid ", 0), 0u)
                << error.value.dump();
        }
    }
}

TEST(Dispatcher, TakenArgumentsAreMovedOutAndCheckedLikeCopiedOnes) {
    HeadlessApp app;
    // A text of 1 MiB lies in a heap buffer that a move hands over unchanged, which makes
    // comparing addresses meaningful. A short text could be kept inside the string object and
    // change its address even when moved.
    const std::string text(1 << 20, 't');
    auto request = probe_request(app, Json{{"request", {{"text", text}}}, {"content", text}, {"n", 1}});
    // Both addresses are noted before anything is taken, because taking empties the payload.
    const char* content = std::get<Json>(request.payload)["content"].get_ref<const std::string&>().data();
    const char* nested = std::get<Json>(request.payload)["request"]["text"].get_ref<const std::string&>().data();
    CommandCall call(request);

    const std::string taken = call.take<std::string>("content");
    EXPECT_EQ(taken.data(), content);  // the same buffer: not copied
    // Moving the outer object carries its nested text along, so the inner buffer must keep its
    // address too.
    const Json record = call.take<Json>("request");
    EXPECT_EQ(record["text"].get_ref<const std::string&>().data(), nested);
    // Taking leaves a null under the key. A second take of the same argument therefore fails as a
    // null value and not as a missing key, as the last row below expects.
    EXPECT_TRUE(std::get<Json>(request.payload)["request"].is_null());

    // The key n holds a number, and taking it as Json is refused because that form expects a map.
    const std::pair<const char*, std::string> refused[] = {
        {"n", "invalid args `n` for command `probe`: invalid type: integer `1`, expected a map"},
        {"missing", "invalid args `missing` for command `probe`: command probe missing required key missing"},
        {"request", "invalid args `request` for command `probe`: invalid type: null, expected a value"},
    };
    for (const auto& [key, error] : refused) {
        try {
            call.take<Json>(key);
            ADD_FAILURE() << key;
        } catch (const CommandError& thrown) {
            EXPECT_EQ(thrown.value, error) << key;
        }
    }
}

TEST(Dispatcher, ChannelReferencesMustHaveThePrefixAndDigits) {
    HeadlessApp app;
    // In order: no digits after the prefix, a letter after the digits, another prefix, and a sign,
    // which is no digit.
    for (const std::string text : {"__CHANNEL__:", "__CHANNEL__:12a", "channel:3", "__CHANNEL__:-1"}) {
        auto request = probe_request(app, Json{{"onEvent", text}});
        CommandCall call(request);
        try {
            // The call names no key; the reference is read from onEvent.
            call.channel();
            ADD_FAILURE() << text;
        } catch (const CommandError& error) {
            EXPECT_EQ(error.value, "invalid channel value `" + text + "`, expected a string in the `__CHANNEL__:ID` format");
        }
    }
    auto request = probe_request(app, Json{{"onEvent", "__CHANNEL__:42"}});
    // The digits after the prefix become the numeric id.
    EXPECT_EQ(CommandCall(request).channel().id(), 42u);
}

TEST(Dispatcher, MissingStateObjectIsNamedByKeyAndCommand) {
    HeadlessApp app;  // no set-up: nothing registered
    // The command needs the UpdateOperations object. The last test registers it first and so gets
    // past this error to the command's own answer.
    EXPECT_EQ(error_of(app.invoke("check_for_updates", Json::object())),
              "state not managed for field `operations` on command `check_for_updates`. You must call `.manage()` before "
              "using this command");
}

TEST(Dispatcher, CommandsWithoutAHandlerSayTheyAreNotAvailableYet) {
    CommandTable table;  // the bare catalogue, no family registered
    const CommandSpec* spec = table.find("csv_undo");
    ASSERT_NE(spec, nullptr);
    // The catalogue lists the command although nothing handles it, so the name is found and the
    // answer differs from that for an unknown command.
    EXPECT_EQ(spec->handler, nullptr);
    HeadlessApp app;
    CommandRequest request;
    request.name = "csv_undo";
    request.app = &app;
    // Stays empty until a response arrives, so a command that never answers fails the comparison
    // below.
    std::optional<Json> answer;
    // The request is run directly and not through invoke, so the test supplies its own receiver.
    // It writes to a local variable that is read right after run_command, so the answer has to
    // come before that call returns.
    request.respond = [&](Outcome&& outcome, std::uint64_t) { answer = outcome.value(); };
    run_command(*spec, std::move(request));
    EXPECT_EQ(answer, Json("Command csv_undo is not available yet."));
}

TEST(UpdateCommands, AlwaysAnswerTheManagedRecord) {
    HeadlessApp app;
    app.states().manage(std::make_shared<UpdateOperations>());
    // The check runs twice to show that the first call does not change the answer of the next.
    for (const char* command : {"check_for_updates", "check_for_updates", "install_available_update"}) {
        const auto answer = app.invoke(command, Json::object());
        // This error is an object with a code and a message, not a plain sentence, and the dumped
        // text fixes the order of both.
        EXPECT_EQ(error_of(answer).dump(),
                  R"({"code":"updates-managed","message":"Updates for this build are managed by your package manager."})");
    }
    // After three refused commands the shared state must not be left marked as busy.
    EXPECT_FALSE(app.states().try_get<UpdateOperations>()->busy);
}

}  // namespace
}  // namespace vornalith

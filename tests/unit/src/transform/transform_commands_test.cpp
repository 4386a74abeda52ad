/*
 * Drives text transformations from request to answer and checks what the page receives on the way:
 * progress reports, then numbered chunks of the result, then a closing answer with the chunk
 * count. The fixture collects the channel messages, and tests rebuild the result by joining the
 * chunks. Each run has a cancel flag in the registry under its window and request number, and
 * tests check that the entry is gone however the run ended. A few tests skip the commands and use
 * the registry or the run function directly.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "transform/chunks.h"
#include "transform/transform_registry.h"
#include "transform/transform_run.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

class TransformCommandsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registry_ = app_->states().try_get<TransformRegistry>();
        app_->set_event_sink([this](const std::string&, const std::string& event, const Json& payload) {
            if (!event.starts_with("channel:")) return;
            std::lock_guard lock(mutex_);
            messages_.push_back(payload.at("message"));
            // Runs while mutex_ is held, so the hook must not cause another channel message on
            // this thread: the lock is not recursive.
            if (on_message_) on_message_(messages_.back());
        });
    }

    // Request numbers are told apart per window. A test that needs a particular number, for
    // instance to cancel it, passes its own.
    HeadlessApp::Answer execute(const std::string& action, const std::string& text, std::uint64_t id = 1,
                                const std::string& window = "main") {
        Json request{{"actionId", action}, {"text", text}, {"requestId", id}};
        return invoke("execute_transformation", {{"request", request}, {"onEvent", "__CHANNEL__:1"}}, window);
    }

    // Joins in order of arrival and does not look at the index. Chunks of earlier runs are
    // included, so clear messages_ between runs, and call this only after the run has ended
    // because it takes no lock.
    std::string joined_chunks() const {
        std::string text;
        for (const auto& message : messages_) {
            if (message["type"] == "chunk") text += message["text"].get<std::string>();
        }
        return text;
    }

    std::shared_ptr<TransformRegistry> registry_;
    std::mutex mutex_;
    std::vector<Json> messages_;
    std::function<void(const Json&)> on_message_;
};

TEST_F(TransformCommandsTest, ProgressThenNumberedChunksThenTheAnswer) {
    const std::string text(10000, 'x');
    auto answer = execute("checksum.crc32", text);
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_EQ(answer.outcome.value().dump(),
              R"({"kind":"replace-text","chunkCount":1,"message":"Generated CRC32 checksum.","level":"success"})");
    // Progress comes at 4096, 8192 and 10000 bytes, and the short checksum fits in one chunk.
    ASSERT_EQ(messages_.size(), 4u);
    EXPECT_EQ(messages_[0].dump(), R"({"type":"progress","current":4096,"total":10000})");
    EXPECT_EQ(messages_[2].dump(), R"({"type":"progress","current":10000,"total":10000})");
    EXPECT_EQ(messages_[3]["type"], "chunk");
    EXPECT_EQ(messages_[3]["index"], 0);
    EXPECT_EQ(answer.channel_messages, 4u);
    // The run has taken its own entry out of the registry by the time it answers.
    EXPECT_EQ(registry_->size(), 0u);
}

TEST_F(TransformCommandsTest, LargeResultsTravelInChunksThatJoinToTheResult) {
    const std::string text(transform::kChunkBytes / 2 + 1, 'a');  // doubled by hex: two bytes past one chunk
    auto answer = execute("convert.ascii-to-hex", text);
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_EQ(answer.outcome.value()["chunkCount"], 2);
    const std::string joined = joined_chunks();
    EXPECT_EQ(joined.size(), text.size() * 2);
    // The letter a is hex 61, so no other digit may appear. This would not notice swapped digits;
    // the size check above catches lost ones.
    EXPECT_EQ(joined.find_first_not_of("61"), std::string::npos);
    EXPECT_EQ(messages_.back()["index"], 1);
}

TEST_F(TransformCommandsTest, EmptyResultAnswersWithoutChunksAndMessagesAnswerAsNotices) {
    // White space is skipped in hex input, which leaves an empty but successful result.
    auto empty = execute("convert.hex-to-ascii", " \n");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.outcome.value()["chunkCount"], 0);
    EXPECT_EQ(empty.outcome.value()["level"], "success");
    EXPECT_TRUE(messages_.empty());

    auto notice = execute("stats.count-words", "one two");
    // A result that is only a message has its own kind and carries no chunk count.
    EXPECT_EQ(notice.outcome.value().dump(), R"({"kind":"show-message","message":"2 words","level":"info"})");
    EXPECT_EQ(error_of("execute_transformation",
                       {{"request", {{"actionId", "convert.hex-to-ascii"}, {"text", "4"}, {"requestId", 3}}},
                        {"onEvent", "__CHANNEL__:1"}}),
              "Hex string has an odd number of nibbles.");
}

TEST_F(TransformCommandsTest, MalformedRequestsFailBeforeAnythingIsRegistered) {
    struct Case {
        Json request;
        std::string error;
    };
    const std::string prefix = "invalid args `request` for command `execute_transformation`: ";
    // Each case breaks one thing: a missing field, a wrong type, a negative number. Numbers inside
    // params are not converted either, so the text "4" is refused as an indent size.
    const Case cases[] = {
        {{{"actionId", "hash.sha-256"}, {"requestId", 1}}, "missing field `text`"},
        {{{"actionId", "hash.sha-256"}, {"text", 5}, {"requestId", 1}}, "invalid type: integer `5`, expected a string"},
        {{{"actionId", "hash.sha-256"}, {"text", ""}, {"requestId", -2}}, "invalid value: integer `-2`, expected u64"},
        {{{"actionId", "hash.sha-256"}, {"text", ""}, {"requestId", 1}, {"params", {{"indentConfig", {{"indentSize", 2}}}}}},
         "missing field `indentMode`"},
        {{{"actionId", "json.format"}, {"text", ""}, {"requestId", 1},
          {"params", {{"indentConfig", {{"indentMode", "spaces"}, {"indentSize", "4"}}}}}},
         "invalid type: string \"4\", expected u32"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of("execute_transformation", {{"request", c.request}, {"onEvent", "__CHANNEL__:1"}}), prefix + c.error);
    }
    // Action names are case-sensitive. Only the start of the list of known names is compared, so
    // adding a name further down does not break the test.
    const std::string unknown = error_of(
        "execute_transformation",
        {{"request", {{"actionId", "Hash.sha-256"}, {"text", ""}, {"requestId", 1}}}, {"onEvent", "__CHANNEL__:1"}});
    EXPECT_TRUE(unknown.starts_with(prefix + "unknown variant `Hash.sha-256`, expected one of `json.format`")) << unknown;
    EXPECT_EQ(registry_->size(), 0u);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TransformCommandsTest, CancelStopsTheRunAtItsNextCheck) {
    // Cancels from inside the delivery of the first progress report, so the flag is set before the
    // run goes on and the moment does not depend on timing.
    on_message_ = [this](const Json& message) {
        if (message["type"] == "progress") registry_->cancel("main", 7);
    };
    EXPECT_EQ(error_of("execute_transformation",
                       {{"request", {{"actionId", "hash.sha-512"}, {"text", std::string(1 << 20, 'x')}, {"requestId", 7}}},
                        {"onEvent", "__CHANNEL__:1"}}),
              "Transformation cancelled.");
    // Just the progress report that triggered the cancel: no later report and no chunk followed.
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(registry_->size(), 0u);
}

TEST_F(TransformCommandsTest, CancelReachesOnlyTheCallingWindowsRequest) {
    // The same number in two windows gives two separate flags.
    const auto main_flag = registry_->register_request("main", 1);
    const auto other_flag = registry_->register_request("other", 1);
    app_->add_window("other");
    EXPECT_TRUE(value_of("cancel_transformation", {{"requestId", 1}}, "other").is_null());
    EXPECT_FALSE(main_flag->load());
    EXPECT_TRUE(other_flag->load());
    // Cancelling a number that is not running is accepted quietly.
    EXPECT_TRUE(value_of("cancel_transformation", {{"requestId", 99}}).is_null());
    EXPECT_FALSE(main_flag->load());

    // A second run under the same key replaces the first one's entry.
    const auto second = registry_->register_request("main", 1);
    registry_->cancel("main", 1);
    // The first run keeps its own flag, which is no longer reachable through the registry, so the
    // cancel hits the newer run alone.
    EXPECT_FALSE(main_flag->load());
    EXPECT_TRUE(second->load());
    // One call is enough for both registrations of this key, because the second replaced the
    // first.
    registry_->unregister("main", 1);
    registry_->unregister("other", 1);
    EXPECT_EQ(registry_->size(), 0u);
}

TEST(TransformRegistryTest, ACancelThatOvertakesItsRequestCancelsItAtTheStart) {
    TransformRegistry registry;
    registry.cancel("main", 3);  // the page's cancel arrived while request 3 was still being read
    // The early cancel is remembered, so the flag is already set when the request registers.
    // Another window's request 3 is not touched.
    EXPECT_TRUE(registry.register_request("main", 3)->load());
    EXPECT_FALSE(registry.register_request("other", 3)->load());
    registry.unregister("main", 3);
    registry.cancel("main", 2);  // a number the window has passed: a finished run
    // Number 3 has been seen for this window, so a cancel for 2 counts as late and is not kept;
    // otherwise it would stop a run nobody cancelled.
    EXPECT_FALSE(registry.register_request("main", 2)->load());
    EXPECT_FALSE(registry.register_request("main", 4)->load());
}

TEST(TransformRun, AChunkThatCannotBeDeliveredFailsTheRequest) {
    TransformRegistry registry;
    // Hex doubles the text, so the result fills exactly two chunks.
    TransformRequest request{transform::TransformAction::convert_ascii_to_hex, std::string(transform::kChunkBytes, 'a'), 4, {}};
    int sent = 0;
    auto answer = execute_transformation_request(registry, "main", std::move(request), [&](const Json&) {
        if (++sent == 2) throw std::runtime_error("the page is gone");
    });
    ASSERT_FALSE(answer.ok());
    // The message counts chunks from 1, while the index field sent to the page starts at 0.
    EXPECT_EQ(answer.error(), "Failed to deliver transformation result chunk 2 to the UI: the page is gone");
    EXPECT_EQ(sent, 2);
    // The entry is removed on the failing path too.
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(TransformCommandsTest, DetectIndentAnswersTabsOrSpacesWithAWidth) {
    // Indents of 4 and 8 spaces are steps of one width, 4. For tabs the width is 1.
    EXPECT_EQ(value_of("editor_detect_indent", {{"content", "a\n    b\n        c\n"}}).dump(), R"({"useTabs":false,"width":4})");
    EXPECT_EQ(value_of("editor_detect_indent", {{"content", "a\n\tb\n"}}).dump(), R"({"useTabs":true,"width":1})");
    EXPECT_FALSE(invoke("editor_detect_indent", {{"content", 5}}).ok);
}

TEST_F(TransformCommandsTest, UuidV4HasItsVersionAndVariantDigits) {
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        // Without this the second round would join two ids into 72 characters.
        messages_.clear();
        ASSERT_TRUE(execute("generate.uuid-v4", "", static_cast<std::uint64_t>(i + 1)).ok);
        const std::string id = joined_chunks();
        ASSERT_EQ(id.size(), 36u);
        // Digit 14 is the version. Digit 19 holds the variant in its top two bits, binary 10,
        // which leaves 8, 9, a and b.
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        for (const std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-');
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

TEST_F(TransformCommandsTest, UuidV7ComesFromTheProgramsIncreasingSequence) {
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        messages_.clear();
        ASSERT_TRUE(execute("generate.uuid-v7", "", static_cast<std::uint64_t>(i + 1)).ok);
        ids.push_back(joined_chunks());
        EXPECT_EQ(ids.back()[14], '7');
    }
    // A version 7 id starts with its time, and all have the same length and digits, so text order
    // is creation order.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // is_sorted accepts equal neighbours, so duplicates need this second check; in a sorted list
    // they are always adjacent.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

}  // namespace
}  // namespace vornalith::testing

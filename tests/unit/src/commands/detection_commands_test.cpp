/*
 * Runs the two language detection commands through a headless app. One judges by content with an
 * optional file name, the other by file name alone. Finding no language is a successful answer of
 * null, while a missing or mistyped argument makes the call fail.
 */
#include <gtest/gtest.h>

#include "headless/headless_app.h"

using namespace vornalith;

TEST(DetectionCommands, DetectLanguage) {
    HeadlessApp app;
    auto answer = app.invoke("detect_language", {{"content", "{\"a\": [1, 2]}"}});
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_EQ(answer.outcome.value(), Json("json"));

    // A null file name counts as not given here, whereas detect_by_filename refuses null because
    // it requires the name.
    answer = app.invoke("detect_language", {{"content", "{\"a\": 1}"}, {"filename", nullptr}});
    EXPECT_EQ(answer.outcome.value(), Json("json"));

    // With no content to judge, the answer has to come from the last part of the path.
    answer = app.invoke("detect_language", {{"content", ""}, {"filename", "build/Makefile"}});
    EXPECT_EQ(answer.outcome.value(), Json("shell"));

    answer = app.invoke("detect_language", {{"content", "hello"}});
    ASSERT_TRUE(answer.ok);
    EXPECT_TRUE(answer.outcome.value().is_null());
}

TEST(DetectionCommands, DetectByFilename) {
    HeadlessApp app;
    // The upper-case extension must still match.
    auto answer = app.invoke("detect_by_filename", {{"filename", "C:\\src\\main.RS"}});
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.outcome.value(), Json("rust"));
    answer = app.invoke("detect_by_filename", {{"filename", "notes.txt"}});
    ASSERT_TRUE(answer.ok);
    EXPECT_TRUE(answer.outcome.value().is_null());
}

TEST(DetectionCommands, MissingOrMistypedArgumentsAreRefused) {
    HeadlessApp app;
    EXPECT_FALSE(app.invoke("detect_language", Json::object()).ok);
    EXPECT_FALSE(app.invoke("detect_language", {{"content", 5}}).ok);
    // An optional argument may be left out, but its type is checked when it is present.
    EXPECT_FALSE(app.invoke("detect_language", {{"content", "x"}, {"filename", 3}}).ok);
    EXPECT_FALSE(app.invoke("detect_by_filename", Json::object()).ok);
    EXPECT_FALSE(app.invoke("detect_by_filename", {{"filename", nullptr}}).ok);
}

/*
 * Sends suggest_jotta_name to a default-constructed application and checks the file name and
 * language it answers, the timestamp fallback and the refusal of bad arguments. Every test gets a
 * fresh application through the fixture.
 */
#include <gtest/gtest.h>

#include <regex>

#include "headless/headless_app.h"

using namespace vornalith;

namespace {

struct NamingCommands : testing::Test {
    HeadlessApp app;
};

}  // namespace

TEST_F(NamingCommands, SuggestJottaNameAnswersFileNameAndLanguage) {
    auto answer = app.invoke("suggest_jotta_name", {{"content", "# Release plan\n"}, {"languageHint", "markdown"}});
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    // The heading text becomes the name, in lower case with a hyphen for the space, and the
    // markdown hint gives the .md ending.
    EXPECT_EQ(answer.outcome.value(), (Json{{"filename", "release-plan.md"}, {"detectedLanguage", "markdown"}}));

    // The name comes from the second column header, "Product Name", and not from the first one,
    // "id".
    answer = app.invoke("suggest_jotta_name", {{"content", "id,Product Name\n1,Lamp\n"}, {"languageHint", "csv"}});
    EXPECT_EQ(answer.outcome.value()["filename"], "product-name.csv");
}

TEST_F(NamingCommands, SuggestJottaNameFallsBackToTheTimestamp) {
    auto answer = app.invoke("suggest_jotta_name", {{"content", ""}, {"languageHint", "auto"}});
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.outcome.value()["detectedLanguage"], "text");
    const std::string name = answer.outcome.value()["filename"];
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(jotta-\d\d-[a-z]{3}-\d{4}-\d{4}\.txt)"))) << name;

    // The hint "Notes" comes back unchanged, capital included, whereas "auto" was resolved to
    // "text" above.
    answer = app.invoke("suggest_jotta_name", {{"content", ""}, {"languageHint", "Notes"}});
    EXPECT_EQ(answer.outcome.value()["detectedLanguage"], "Notes");
}

TEST_F(NamingCommands, SuggestJottaNameRefusesMissingOrMistypedArguments) {
    // The first call leaves out languageHint, the second sends a number as content.
    EXPECT_FALSE(app.invoke("suggest_jotta_name", {{"content", "x"}}).ok);
    EXPECT_FALSE(app.invoke("suggest_jotta_name", {{"content", 5}, {"languageHint", "auto"}}).ok);
}

// A new jotta is saved under the name drawn from its content.
#include <gtest/gtest.h>

#include <filesystem>

#include "naming_app.h"

using namespace vornalith;
namespace fs = std::filesystem;

using JottaNaming = vornalith::testing::NamingApp;

TEST_F(JottaNaming, NewJottasGetTheirSuggestedNamesOnDisk) {
    struct Case {
        const char* content;
        const char* hint;
        const char* file_name;
    } cases[] = {
        {R"({"name": "invoice-tool", "version": "1.2.0", "scripts": {}})", "json", "invoice-tool.json"},
        {"version: '3'\nservices:\n  web:\n    image: nginx\n", "yaml", "web-compose.yaml"},
        {"id,Product Name,price\n1,Lamp,9\n", "csv", "product-name.csv"},
        {"# Release Plan\n\nShip it.\n", "markdown", "release-plan.md"},
        {"# Release Plan\n\nShip it.\n", "markdown", "release-plan-2.md"},  // the name is taken now
    };
    int window = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file_name);
        // One window per jotta: a window's second save rewrites its first jotta.
        auto answer = app_->invoke("save_untitled_jotta", {{"content", c.content}, {"languageHint", c.hint}},
                                   "w" + std::to_string(window++));
        ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
        fs::path path = answer.outcome.value()["path"].get<std::string>();
        EXPECT_EQ(path.filename(), c.file_name);
        EXPECT_EQ(path.parent_path(), root_ / "Documents" / "Vornalith");
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(answer.outcome.value()["detectedLanguage"], c.hint);
    }
}

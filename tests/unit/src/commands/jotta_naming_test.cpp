// A new jotta is saved under the name drawn from its content.
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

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
        EXPECT_TRUE(answer.ok) << answer.outcome.value().dump();
        if (!answer.ok) continue;
        fs::path path = answer.outcome.value()["path"].get<std::string>();
        EXPECT_EQ(path.filename(), c.file_name);
        EXPECT_EQ(path.parent_path(), root_ / "Documents" / "Vornalith");
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(answer.outcome.value()["detectedLanguage"], c.hint);
    }
}

TEST_F(JottaNaming, ANameAnotherProgramTakesWhileTheJottaIsWrittenGivesWayToTheNextFreeName) {
    const fs::path notes = root_ / "Documents" / "Vornalith";
    fs::create_directories(notes);
    // Another program creates "release-plan.md" as soon as our temporary file for it appears, that
    // is after the free name was chosen and before the new file is linked under it.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, notes.c_str(), IN_CREATE), 0);
    std::thread other_program([&] {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0) return;
            for (char* p = buffer; p < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && std::string_view(event->name).starts_with(".release-plan.md.")) {
                    std::ofstream(notes / "release-plan.md") << "the other program's";
                    return;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
    });
    // Large, so that the write outlasts the other program's reaction.
    const std::string content = "# Release Plan\n\n" + std::string(32 * 1024 * 1024, 'x') + "\n";
    auto answer = app_->invoke("save_untitled_jotta", {{"content", content}, {"languageHint", "markdown"}}, "race");
    other_program.join();
    ::close(watch);
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    EXPECT_EQ(fs::path(answer.outcome.value()["path"].get<std::string>()).filename(), "release-plan-2.md");
    EXPECT_EQ(fs::file_size(notes / "release-plan-2.md"), content.size());
    std::ifstream theirs(notes / "release-plan.md");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "the other program's");
}

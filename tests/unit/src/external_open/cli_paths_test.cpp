/*
 * Checks how command-line arguments become file paths. A table runs single arguments against a
 * fixed working directory, and a second test runs a whole list, where unusable entries drop out
 * and the others keep their order.
 */
#include "external_open/cli_paths.h"

#include <gtest/gtest.h>

#include <optional>

using vornalith::cli_args_to_paths;
using vornalith::path_from_cli_arg;

TEST(PathFromCliArg, TableOfArguments) {
    const std::filesystem::path cwd = "/home/u";
    struct Case {
        const char* arg;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"notes.txt", "/home/u/notes.txt"},
        {"/tmp/a.txt", "/tmp/a.txt"},
        {"../x", "/home/u/../x"},
        {"", std::nullopt},
        {"-v", std::nullopt},
        {"--help", std::nullopt},
        {"FILE:///tmp/a%20b", "/tmp/a b"},
        {"file:///tmp/x.md", "/tmp/x.md"},
        {"File://localhost/tmp/y", "/tmp/y"},
        {"file://LOCALHOST/tmp/y", "/tmp/y"},
        {"file://server/share/z", std::nullopt},
        {"https://example.org/a", std::nullopt},
        {"a://b", std::nullopt},
        {"dir/with:colon", "/home/u/dir/with:colon"},
    };
    for (const Case& c : cases) {
        auto path = path_from_cli_arg(c.arg, cwd);
        if (c.expected) {
            EXPECT_TRUE(path) << c.arg;
            // EXPECT_TRUE does not end the test, so without this the next line would read an empty
            // optional.
            if (!path) continue;
            EXPECT_EQ(path->string(), *c.expected) << c.arg;
        } else {
            EXPECT_FALSE(path) << c.arg << " gave " << path->string();
        }
    }
}

TEST(CliArgsToPaths, InvalidUtf8IsAlwaysAPathEvenWithADash) {
    const std::string bad = "-\xff\xfe.txt";
    // The option and the empty argument yield nothing. The invalid bytes make the dashed name a
    // file below /w, and the absolute path is not joined to it.
    auto paths = cli_args_to_paths({"-v", bad, "", "/abs\xff"}, "/w");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].string(), "/w/" + bad);
    EXPECT_EQ(paths[1].string(), "/abs\xff");
}

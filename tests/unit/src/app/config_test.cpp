// The navigation filter and the saved window geometry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/config/navigation.h"
#include "app/config/window_state.h"

namespace vornalith::config {
namespace {

// The scheme, host and port decide. A user name before the host is ignored, so user@localhost
// passes, but in localhost@other the host is other. An at sign after the first slash belongs to
// the path, and a blob address is refused because its own scheme differs, even though it wraps the
// page's origin.
TEST(Navigation, OnlyThePageOriginIsAllowed) {
    // Path, query and fragment play no part, even where they hold a stray "%".
    for (const char* url : {"vornalith://localhost/", "vornalith://localhost", "vornalith://localhost/settings?x=1#y",
                            "vornalith://user@localhost/a", "vornalith://localhost/?q=100%", "vornalith://localhost/a%zz",
                            "vornalith://localhost#50%", "vornalith://localhost/@other/"}) {
        EXPECT_TRUE(is_allowed_navigation(url)) << url;
    }
    // A host spelled with escapes is another origin to the web view, though it decodes to "localhost".
    for (const char* url : {"https://localhost/", "http://localhost/", "http://vornalith.localhost/",
                            "vornalith://localhost:8080/", "vornalith://other/", "vornalith://LOCALHOST/",
                            "vornalith://%6Cocalhost/", "vornalith://localhost%2F/", "vornalith://localhost@other/",
                            "vornalith:/localhost/", "blob:vornalith://localhost/1", "data:text/html,x",
                            "file:///etc/passwd", "about:blank", "https://example.org/", "not a url", ""}) {
        EXPECT_FALSE(is_allowed_navigation(url)) << url;
    }
}

TEST(Navigation, ThePageOriginPathIsThePathAloneStillEncoded) {
    // An address without a path gives "/". In the third row the user name is dropped, %20 stays
    // encoded, and the path ends at the first question mark, so the slashes in the query and
    // fragment do not count.
    const std::pair<const char*, const char*> cases[] = {
        {"vornalith://localhost", "/"},
        {"vornalith://localhost?x#y", "/"},
        {"vornalith://u@localhost/a%20b/c?d=/e#/f", "/a%20b/c"},
        {"vornalith://localhost/__ipc__/invoke/x#y", "/__ipc__/invoke/x"},
    };
    for (const auto& [url, path] : cases) EXPECT_EQ(page_origin_path(url), std::optional<std::string_view>(path)) << url;
    // A refused host yields no path at all, so an escaped spelling cannot be matched against the
    // invoke route.
    EXPECT_FALSE(page_origin_path("vornalith://%6Cocalhost/__ipc__/invoke/x"));
}

TEST(WindowState, RoundTripsAndDropsUnusableEntries) {
    WindowStates states;
    // A negative coordinate is valid and must survive the round trip, while the second window has
    // no position and must come back without one.
    states["main"] = WindowGeometry{900, 700, 60, -40, true, false};
    states["other"] = WindowGeometry{500, 400, std::nullopt, std::nullopt, false, false};
    const WindowStates back = parse_window_states(serialize_window_states(states));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at("main").x, 60);
    EXPECT_EQ(back.at("main").y, -40);
    EXPECT_TRUE(back.at("main").maximized);
    EXPECT_FALSE(back.at("other").x);

    // Entry a has a width of zero, b has a width given as text, and d is no object, so these are
    // dropped without losing c.
    const WindowStates parsed = parse_window_states(
        R"({"a":{"width":0,"height":5},"b":{"width":"9","height":5},"c":{"width":9,"height":5,"x":3},"d":7})");
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_FALSE(parsed.at("c").x);  // a position needs both coordinates
    // Unreadable text gives an empty map instead of an exception.
    EXPECT_TRUE(parse_window_states("not json").empty());
}

TEST(WindowState, SavesThroughATemporaryFileIntoAMissingFolder) {
    // The process id keeps parallel runs apart, and the removal clears what an earlier run with
    // the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("vornalith-window-state-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "config" / ".window-state.json";
    WindowStates states;
    states["main"] = WindowGeometry{800, 600, 1, 2, false, false};
    // An empty result means success. The config folder does not exist yet, so saving has to create
    // it.
    ASSERT_EQ(save_window_states(file, states), std::nullopt);
    EXPECT_EQ(load_window_states(file).at("main").y, 2);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    // A single entry shows that no temporary file stayed beside the saved one.
    EXPECT_EQ(entries, 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vornalith::config

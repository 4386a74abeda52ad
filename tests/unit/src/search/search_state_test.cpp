#include "search/search_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace vornalith;

namespace {

// Keeps one text as if read from a file last changed long ago.
void keep_one(SidebarSearchState& state) {
    struct stat st {};
    st.st_size = 5;
    st.st_mtim.tv_sec = st.st_ctim.tv_sec = 1'000'000;
    auto text = std::make_shared<search::CachedText>();
    text->text = "hello";
    state.text_cache().store({{"/notes/a.md", st, std::chrono::system_clock::now(), text}});
    ASSERT_GT(state.text_cache().bytes(), 0u);
}

}  // namespace

TEST(SidebarSearchState, KeptTextsGoWithTheLastWindowThatSearched) {
    SidebarSearchState state;
    state.begin("main", 1);
    state.finish("main", 1);
    state.begin("second", 1);
    keep_one(state);
    state.window_closed("other");  // never searched
    state.window_closed("main");
    EXPECT_GT(state.text_cache().bytes(), 0u);
    state.window_closed("second");
    EXPECT_FALSE(state.is_running("second"));
    EXPECT_EQ(state.text_cache().bytes(), 0u);
}

TEST(SidebarSearchState, KeptTextsGoAfterAnIdleTime) {
    SidebarSearchState state(1 << 20, std::chrono::milliseconds(50));
    state.begin("main", 1);
    state.finish("main", 1);
    keep_one(state);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (state.text_cache().bytes() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(state.text_cache().bytes(), 0u);

    // A later search arms the release again.
    state.begin("main", 2);
    state.finish("main", 2);
    keep_one(state);
    while (state.text_cache().bytes() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(state.text_cache().bytes(), 0u);
}

TEST(EditorFindState, AScanStoresItsResultOnlyWhileItIsTheWindowsLatestRequest) {
    EditorFindState state;
    const auto result = [](std::uint64_t count) {
        FindScanned scanned;
        scanned.cache.match_count = count;
        return scanned;
    };
    const auto kept = [&](const char* window = "main") {
        const auto last = state.scanned(window);
        return last ? last->cache.match_count : 0;
    };
    // An older scan finishing after a newer one began (its cancel came too late to stop it), before
    // and after the newer one completes.
    state.begin("main", 1);
    state.begin("main", 2);
    state.complete("main", 1, result(1));
    EXPECT_EQ(kept(), 0u);
    state.complete("main", 2, result(2));
    EXPECT_EQ(kept(), 2u);
    state.begin("main", 3);
    state.begin("main", 4);
    state.complete("main", 4, result(4));
    state.complete("main", 3, result(3));
    EXPECT_EQ(kept(), 4u);
    EXPECT_FALSE(state.is_running("main"));
    // A scan that finishes after the window's find was cancelled, or after a replacement began.
    state.begin("main", 5);
    state.cancel("main");
    state.complete("main", 5, result(5));
    EXPECT_EQ(state.scanned("main"), nullptr);
    state.begin("main", 6);
    state.begin("main", 7);
    state.complete("main", 6, result(6));
    state.finish("main", 7);
    EXPECT_EQ(state.scanned("main"), nullptr);
    // Another window's requests are its own.
    state.begin("main", 8);
    state.begin("second", 9);
    state.complete("second", 9, result(9));
    state.complete("main", 8, result(8));
    EXPECT_EQ(kept(), 8u);
    EXPECT_EQ(kept("second"), 9u);
    EXPECT_EQ(state.scanned("main")->request_id, 8u);
}

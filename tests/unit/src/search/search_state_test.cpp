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

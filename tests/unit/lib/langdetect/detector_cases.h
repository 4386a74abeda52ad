// Tables of texts, each with whether a detector claims it when read whole.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace langdetect_test {

struct Case {
    std::string text;
    bool expected;
};

inline void check(bool (*detect)(std::string_view, bool), std::initializer_list<Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(detect(c.text, false), c.expected) << c.text;
}

}  // namespace langdetect_test

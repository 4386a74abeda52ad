// Tables of texts, each with whether a detector claims it when read whole, or with the language the
// whole pipeline names.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "langdetect/langdetect.h"

namespace langdetect_test {

struct Case {
    std::string text;
    bool expected;
};

inline void check(bool (*detect)(std::string_view, bool), std::initializer_list<Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(detect(c.text, false), c.expected) << c.text;
}

struct LanguageCase {
    std::string_view text;
    std::optional<std::string> expected;  // nullopt: no language
};

inline void expect_languages(std::initializer_list<LanguageCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(vornalith::langdetect::detect_text_language(c.text), c.expected) << c.text;
    }
}

}  // namespace langdetect_test

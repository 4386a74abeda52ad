// A table of (input, expected raw name) cases run through one extractor.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NamingCase {
    std::string_view input;
    std::optional<std::string_view> expected;  // nothing: the extractor yields no name
};

template <typename Extractor>
void expect_names(Extractor extractor, const std::vector<NamingCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << c.input);
        std::optional<std::string> got = extractor(c.input);
        if (c.expected) {
            EXPECT_TRUE(got.has_value());
            if (got) EXPECT_EQ(*got, *c.expected);
        } else {
            EXPECT_FALSE(got.has_value()) << "unexpected name: " << *got;
        }
    }
}

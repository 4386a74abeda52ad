// Tables of action cases: an input and either the text and notice it gives, or the failure sentence.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "test_context.h"

namespace vornalith::transform::testing {

struct ActionCase {
    TransformAction action;
    std::string input;
    std::string expected;  // the new text, or the failure sentence
    std::string message;   // the notice; empty when the action must fail
};

inline void expect_action_cases(std::initializer_list<ActionCase> cases) {
    for (const auto& c : cases) {
        const TransformOutcome outcome = run_action(c.action, c.input);
        const std::string label = std::string(action_identifier(c.action)) + " on \"" + c.input + "\"";
        if (c.message.empty()) {
            EXPECT_TRUE(outcome.is_failed()) << label;
            EXPECT_EQ(outcome.message, c.expected) << label;
            continue;
        }
        ASSERT_EQ(outcome.kind, TransformOutcome::Kind::text) << label << ": " << outcome.message;
        EXPECT_EQ(outcome.text, c.expected) << label;
        EXPECT_EQ(outcome.message, c.message) << label;
        EXPECT_EQ(outcome.level, c.expected == c.input ? MessageLevel::info : MessageLevel::success) << label;
    }
}

}  // namespace vornalith::transform::testing

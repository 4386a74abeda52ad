// Tables of action cases: an input and either the text and notice it gives, or the failure sentence;
// or only the text, or only the failure sentence.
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

inline std::string case_label(TransformAction action, const std::string& input) {
    return std::string(action_identifier(action)) + " on \"" + input + "\"";
}

inline void expect_action_cases(std::initializer_list<ActionCase> cases) {
    for (const auto& c : cases) {
        const TransformOutcome outcome = run_action(c.action, c.input);
        const std::string label = case_label(c.action, c.input);
        if (c.message.empty()) {
            EXPECT_TRUE(outcome.is_failed()) << label;
            EXPECT_EQ(outcome.message, c.expected) << label;
            continue;
        }
        EXPECT_EQ(outcome.kind, TransformOutcome::Kind::text) << label << ": " << outcome.message;
        if (outcome.kind != TransformOutcome::Kind::text) continue;
        EXPECT_EQ(outcome.text, c.expected) << label;
        EXPECT_EQ(outcome.message, c.message) << label;
        EXPECT_EQ(outcome.level, c.expected == c.input ? MessageLevel::info : MessageLevel::success) << label;
    }
}

// An input and the text it gives (or, for a failure, its sentence) where the notice is not the point.
struct TextCase {
    TransformAction action;
    std::string input;
    std::string expected;
};

inline void expect_action_texts(std::initializer_list<TextCase> cases) {
    for (const auto& c : cases) {
        const TransformOutcome outcome = run_action(c.action, c.input);
        EXPECT_FALSE(outcome.is_failed()) << case_label(c.action, c.input) << ": " << outcome.message;
        EXPECT_EQ(outcome.text, c.expected) << case_label(c.action, c.input);
    }
}

inline void expect_action_failures(std::initializer_list<TextCase> cases) {
    for (const auto& c : cases) {
        const TransformOutcome outcome = run_action(c.action, c.input);
        EXPECT_TRUE(outcome.is_failed()) << case_label(c.action, c.input);
        EXPECT_EQ(outcome.message, c.expected) << case_label(c.action, c.input);
    }
}

}  // namespace vornalith::transform::testing

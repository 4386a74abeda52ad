// A request context for handler tests: an input, a cancellation flag and the progress it reported.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "transform/catalogue.h"

namespace vornalith::transform::testing {

struct TestContext {
    explicit TestContext(std::string input, TransformationParams parameters = {})
        : text(std::move(input)), params(std::move(parameters)) {}

    TransformOutcome run(TransformAction action) {
        TransformContext context{text, cancelled, &params, reporter};
        return run_transformation(action, context);
    }

    std::string text;
    TransformationParams params;
    std::atomic<bool> cancelled{false};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
    ProgressReporter reporter = [this](std::uint32_t current, std::uint32_t total) {
        progress.emplace_back(current, total);
    };
};

// Runs `action` on `input` and gives the outcome.
inline TransformOutcome run_action(TransformAction action, std::string input) {
    TestContext context(std::move(input));
    return context.run(action);
}

}  // namespace vornalith::transform::testing

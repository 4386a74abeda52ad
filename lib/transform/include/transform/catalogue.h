// The closed catalogue of 82 transformations, listed once in action_ids.inc.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "transform/contract.h"

namespace vornalith::transform {

enum class TransformAction {
#define TRANSFORM_ACTION(enumerator, identifier) enumerator,
#include "transform/action_ids.inc"
#undef TRANSFORM_ACTION
};

inline constexpr std::size_t kTransformActionCount = 0
#define TRANSFORM_ACTION(enumerator, identifier) + 1
#include "transform/action_ids.inc"
#undef TRANSFORM_ACTION
    ;

// The identifiers in catalogue order ("json.format", ..., "stats.count-words").
extern const std::array<std::string_view, kTransformActionCount> kTransformActionIds;

std::string_view action_identifier(TransformAction action);

// The action whose identifier equals `identifier` byte for byte; throws std::invalid_argument
// naming the identifier and listing all 82 accepted ones.
TransformAction parse_transform_action(std::string_view identifier);

// Runs the action's handler on the calling thread. Actions without a handler fail with
// "Transformation <id> is not available yet."; a text outcome past the output cap fails too.
TransformOutcome run_transformation(TransformAction action, TransformContext& context);

// Whether the action has a handler (the rest answer "not available yet").
bool is_transform_action_available(TransformAction action);

}  // namespace vornalith::transform

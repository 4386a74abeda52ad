// The dispatch table that every family of actions fills from its own source file (see contract.h).
#pragma once

#include <array>

#include "transform/catalogue.h"

namespace vornalith::transform {

using TransformHandler = TransformOutcome (*)(TransformContext& context);

class ActionTable {
public:
    void add(TransformAction action, TransformHandler handler) {
        handlers_[static_cast<std::size_t>(action)] = handler;
    }
    TransformHandler find(TransformAction action) const {
        return handlers_[static_cast<std::size_t>(action)];
    }

private:
    std::array<TransformHandler, kTransformActionCount> handlers_{};
};

}  // namespace vornalith::transform

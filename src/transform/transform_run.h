// One transformation request from start to answer: registered under its window and number, run
// with progress on the channel, then its text streamed to the page in chunks before the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "transform/catalogue.h"
#include "transform/transform_registry.h"

namespace vornalith {

struct TransformRequest {
    transform::TransformAction action{};
    std::string text;
    std::uint64_t request_id = 0;
    transform::TransformationParams params;
};

// Sends one message on the request's channel; throws when the page can no longer receive it.
using TransformChannelSend = std::function<void(Json message)>;

// The answer {"kind": "show-message", ...} or {"kind": "replace-text", "chunkCount": n, ...}, or
// the one sentence the command fails with. The registry entry is gone when this returns.
Result<Json> execute_transformation_request(TransformRegistry& registry, const std::string& window,
                                            TransformRequest request, const TransformChannelSend& send);

}  // namespace vornalith

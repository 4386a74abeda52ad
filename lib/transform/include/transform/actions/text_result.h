// What the pure algorithms of the actions answer: a Result (text/result.h), failed with the cancel
// message when their check says the request was cancelled.
#pragma once

#include <functional>
#include <string>

#include "text/result.h"
#include "transform/contract.h"

namespace vornalith::transform::actions {

inline Failure cancelled_failure() { return Failure{std::string(kCancelledMessage)}; }

// Polled at an algorithm's check points; answers true once the request has been cancelled.
using CancelCheck = std::function<bool()>;

}  // namespace vornalith::transform::actions

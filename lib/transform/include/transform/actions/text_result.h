// The value a pure algorithm of the actions gives back, or the one sentence saying why there is none.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "transform/contract.h"

namespace vornalith::transform::actions {

struct Failure {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : value_(std::move(failure)) {}

    bool ok() const { return value_.index() == 0; }
    T& value() { return std::get<0>(value_); }
    const T& value() const { return std::get<0>(value_); }
    const std::string& error() const { return std::get<1>(value_).message; }

private:
    std::variant<T, Failure> value_;
};

inline Failure cancelled_failure() { return Failure{std::string(kCancelledMessage)}; }

// Polled at an algorithm's check points; answers true once the request has been cancelled.
using CancelCheck = std::function<bool()>;

}  // namespace vornalith::transform::actions

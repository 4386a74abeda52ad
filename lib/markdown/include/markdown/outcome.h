// A value or the one-sentence message that explains why there is none.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vornalith::markdown {

// A type of its own, so that a message is not taken for the value when T is itself a string.
struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class Outcome {
public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    // The alternative is chosen by index because both have the same type when T is std::string.
    Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Throws std::bad_variant_access on a failure, so test ok() first.
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const std::string& error() const { return std::get<1>(state_); }

private:
    std::variant<T, std::string> state_;
};

}  // namespace vornalith::markdown

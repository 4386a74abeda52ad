// The request and answer forms of the command bridge, and `CommandCall`, through which a command
// handler extracts its inputs. Extraction failures throw `CommandError`, whose value becomes the
// answer; nothing of the command has run at that point.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "app/state_registry.h"
#include "base/byte_buffer.h"
#include "base/echo.h"
#include "base/json.h"
#include "base/json_read.h"

namespace vornalith {


class AppHandle;

// A raw request body with its headers, byte for byte as the page sent them.
struct RawRequest {
    std::string body;
    std::map<std::string, std::string> headers;
};

// What a command answers: a JSON value, raw bytes (not JSON), or an error value (a text or a record).
class Outcome {
public:
    enum class Kind { Json, Bytes, Error };

    static Outcome json(Json value) { return Outcome(Kind::Json, std::move(value), {}); }
    static Outcome null() { return json(nullptr); }
    static Outcome bytes(ByteBuffer data) { return Outcome(Kind::Bytes, nullptr, std::move(data)); }
    static Outcome error(Json value) { return Outcome(Kind::Error, std::move(value), {}); }
    // The usual failure: one sentence.
    static Outcome fail(std::string_view message) { return error(Json(std::string(message))); }
    // Null on success, the text on failure.
    static Outcome from_error_text(const std::optional<std::string>& error) {
        return error ? fail(*error) : null();
    }

    Kind kind() const { return kind_; }
    bool ok() const { return kind_ != Kind::Error; }
    const Json& value() const { return value_; }
    Json& value() { return value_; }
    const ByteBuffer& data() const { return data_; }
    ByteBuffer& data() { return data_; }

private:
    Outcome(Kind kind, Json value, ByteBuffer data) : kind_(kind), value_(std::move(value)), data_(std::move(data)) {}
    Kind kind_;
    Json value_;
    ByteBuffer data_;
};

struct CommandError {
    Json value;
};

// The one-shot path back to the page. `channel_messages` is how many channel messages the command
// sent before answering, so that the page resolves only after all of them arrived.
using Responder = std::function<void(Outcome&& outcome, std::uint64_t channel_messages)>;

struct CommandRequest {
    std::string name;
    std::variant<Json, RawRequest> payload = Json::object();
    std::string window;      // label of the calling window
    AppHandle* app = nullptr;
    Responder respond;
};

// Ordered messages from a running command to the page, through the channel the page named in `onEvent`.
class CommandChannel {
public:
    CommandChannel(AppHandle* app, std::string window, std::uint64_t id, std::shared_ptr<std::atomic<std::uint64_t>> sent)
        : app_(app), window_(std::move(window)), id_(id), sent_(std::move(sent)) {}
    void send(Json message);
    std::uint64_t id() const { return id_; }

private:
    AppHandle* app_;
    std::string window_;
    std::uint64_t id_;
    std::shared_ptr<std::atomic<std::uint64_t>> sent_;
};

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

class CommandCall {
public:
    explicit CommandCall(CommandRequest& request) : request_(request) {}

    const std::string& name() const { return request_.name; }
    const std::string& window() const { return request_.window; }
    AppHandle& app() const { return *request_.app; }

    // A shared state object; `key` only names it in the error text.
    template <class T>
    std::shared_ptr<T> state(std::string_view key) const;

    // Required JSON argument: std::string, std::uint64_t, std::int64_t, bool or Json (a record).
    template <class T>
    T arg(std::string_view key) const {
        return std::move(*opt<T>(key, true, false));
    }
    // A required std::string or Json moved out of the request instead of copied, for an argument
    // read once that can hold a whole document; the request keeps an empty value in its place.
    template <class T>
    T take(std::string_view key) {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, Json>, "only a text or a record is worth moving");
        return std::move(*opt<T>(key, true, true));
    }
    // Optional JSON argument: absent when the key is missing or null.
    template <class T>
    std::optional<T> opt(std::string_view key) const {
        return opt<T>(key, false, false);
    }
    // A required text that must be one of `values`.
    std::string arg_one_of(std::string_view key, std::initializer_list<std::string_view> values) const;

    // The channel named by `onEvent`.
    CommandChannel channel() const;
    // The raw body and headers (empty for a JSON request).
    const RawRequest& raw() const;
    bool is_raw() const { return std::holds_alternative<RawRequest>(request_.payload); }

    std::uint64_t channel_messages() const { return sent_ ? sent_->load() : 0; }

private:
    // `move`: the value is moved out of the request.
    template <class T>
    std::optional<T> opt(std::string_view key, bool required, bool move) const;
    // The payload member for `key`, or null; throws when the payload is a raw body or a required key is missing.
    Json* member(std::string_view key, bool required) const;
    [[noreturn]] void invalid(std::string_view key, const std::string& reason) const;

    CommandRequest& request_;
    mutable std::shared_ptr<std::atomic<std::uint64_t>> sent_;
};

// The JSON reader's description of a value that does not have the expected type.
std::string type_mismatch(const Json& value, std::string_view expected);
// The answer to arguments that give a key twice in one object: the argument holding it is invalid.
std::string duplicate_key_error(std::string_view command, const DuplicateKey& duplicate);

}  // namespace vornalith

#include "app/app_handle.h"

namespace vornalith {

template <class T>
std::shared_ptr<T> CommandCall::state(std::string_view key) const {
    auto object = request_.app->states().try_get<T>();
    if (!object) {
        throw CommandError{Json("state not managed for field `" + std::string(key) + "` on command `" + name() +
                                "`. You must call `.manage()` before using this command")};
    }
    return object;
}

template <class T>
std::optional<T> CommandCall::opt(std::string_view key, bool required, bool move) const {
    Json* value = member(key, required);
    if (!value || value->is_null()) {
        if (required) invalid(key, type_mismatch(value ? *value : Json(), "a value"));
        return std::nullopt;
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value->is_string()) invalid(key, type_mismatch(*value, "a string"));
        if (move) return std::move(value->template get_ref<std::string&>());
        return value->template get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value->is_boolean()) invalid(key, type_mismatch(*value, "a boolean"));
        return value->template get<bool>();
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        // Values built in C++ are signed even when positive; parsed text gives unsigned.
        if (!value->is_number_integer() || (!value->is_number_unsigned() && value->template get<std::int64_t>() < 0)) {
            invalid(key, type_mismatch(*value, "u64"));
        }
        return value->template get<std::uint64_t>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (!value->is_number_integer() || (value->is_number_unsigned() && value->template get<std::uint64_t>() >
                                                                            static_cast<std::uint64_t>(INT64_MAX))) {
            invalid(key, type_mismatch(*value, "i64"));
        }
        return value->template get<std::int64_t>();
    } else if constexpr (std::is_same_v<T, Json>) {
        if (!value->is_object()) invalid(key, type_mismatch(*value, "a map"));
        if (move) return std::move(*value);
        return *value;
    } else {
        static_assert(sizeof(T) == 0, "unsupported argument type");
    }
}

}  // namespace vornalith

// The contract between the transformation engine and the action handlers.
//
// How a family of actions plugs in:
//   1. Write lib/transform/src/actions/<family>.cpp. It defines the handlers (each
//      `TransformOutcome transform_<id>(TransformContext&)`, the identifier with "." and "-" as "_")
//      and one `void register_<family>_actions(ActionTable&)` (declared in src/families.h) that
//      calls `table.add(TransformAction::<id>, &transform_<id>)` for each action the family has built.
//      Every family already has its file and an empty registration; fill in your own file only.
//   2. Packages a family needs beyond ICU, libcrypto and zlib go in
//      lib/transform/src/actions/<family>.cmake (included by lib/transform/CMakeLists.txt; use
//      `if(NOT TARGET ...) pkg_check_modules(...)` and `target_link_libraries(vornalith_transform
//      PRIVATE ...)`).
//   3. Tests: tests/unit/lib/transform/<family>_test.cpp (links vornalith_transform only). Call the
//      handler through `run_transformation` with a `TestContext` (tests/unit/lib/transform/test_context.h).
// An action without a handler answers failed("Transformation <id> is not available yet.").
//
// A handler reads `context.text`, checks `check_cancelled` at its own check points (every 4,096 bytes
// in byte loops, every 512 items in line and tree walks), reports progress through `report_progress`
// when its action does, keeps its output within `kMaxTransformOutputBytes` (`output_within_cap`),
// and ends through `finish_text_transformation` (text actions) or `message_outcome` (message actions).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "transform/indent.h"

namespace vornalith::transform {

enum class MessageLevel { success, error, info };

// "success", "error" or "info".
std::string_view message_level_name(MessageLevel level);

// Optional parameters of a request; only the ".format" actions receive them.
struct TransformationParams {
    std::optional<IndentConfig> indent_config;
};

// Sends one progress message (current, total) on the request's channel; send failures are ignored.
using ProgressReporter = std::function<void(std::uint32_t current, std::uint32_t total)>;

// What a handler receives, borrowed for the duration of the call.
struct TransformContext {
    std::string_view text;
    const std::atomic<bool>& cancelled;
    const TransformationParams* params = nullptr;  // null: no parameters
    const ProgressReporter& reporter;
    std::uint32_t last_progress = 0;

    bool is_cancelled() const { return cancelled.load(std::memory_order_relaxed); }
};

// What a handler gives back: failed(message), message(message, level) or text(text, message, level).
struct TransformOutcome {
    enum class Kind { failed, message, text };
    Kind kind = Kind::failed;
    std::string text;     // the new text (kind text only)
    std::string message;  // one sentence for the user
    std::optional<MessageLevel> level;  // absent for failed

    static TransformOutcome failure(std::string message);
    static TransformOutcome notice(std::string message, MessageLevel level);
    static TransformOutcome replacement(std::string text, std::string message, MessageLevel level);

    bool is_failed() const { return kind == Kind::failed; }
};

inline constexpr std::string_view kCancelledMessage = "Transformation cancelled.";

// Every action's output stays within 200 MiB; past it the action fails with kOutputTooLargeMessage.
inline constexpr std::size_t kMaxTransformOutputBytes = 200u * 1024u * 1024u;
inline constexpr std::string_view kOutputTooLargeMessage =
    "Transformation output exceeds the 200 MB safety limit.";
// Handlers that can grow their output far beyond their input check this while building it.
inline bool output_within_cap(std::size_t size) { return size <= kMaxTransformOutputBytes; }

// failed("Transformation cancelled.") when the flag is set, nothing otherwise.
std::optional<TransformOutcome> check_cancelled(const TransformContext& context);

// The final outcome of a text action: cancelled, or `choose_outcome_message` against the input.
TransformOutcome finish_text_transformation(const TransformContext& context, std::string new_text,
                                            std::string_view success_message,
                                            std::string_view unchanged_message);

// text(new text, unchanged message, info) when the bytes are equal, else (success message, success).
TransformOutcome choose_outcome_message(std::string_view input, std::string new_text,
                                        std::string_view success_message,
                                        std::string_view unchanged_message);

// The final outcome of a message action: cancelled, or message(message, level).
TransformOutcome message_outcome(const TransformContext& context, std::string message,
                                 MessageLevel level);

// Reports `current` of `total` (units of the handler's choosing, taken as their lower 32 bits; a
// total of 0 counts as 1) when `current` is 0 or has moved by at least a hundredth of the total
// since the last report, so a run sends about a hundred messages whatever its size.
void report_progress(TransformContext& context, std::uint64_t current, std::uint64_t total);

}  // namespace vornalith::transform

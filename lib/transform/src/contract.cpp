/*
 * Builds the outcomes that transformations answer with and throttles their progress reports. A
 * handler with a finished text goes through finish_text_transformation, one with only a sentence
 * through message_outcome; both look for cancellation first, so a cancelled run ends as a failure
 * even when its work is done. report_progress keeps its state in the context, so one context
 * serves one run at a time.
 */
#include "transform/contract.h"

namespace vornalith::transform {

std::string_view message_level_name(MessageLevel level) {
    switch (level) {
        case MessageLevel::success: return "success";
        case MessageLevel::error: return "error";
        case MessageLevel::info: return "info";
    }
    return "info";
}

TransformOutcome TransformOutcome::failure(std::string message) {
    TransformOutcome outcome;
    outcome.kind = Kind::failed;
    outcome.message = std::move(message);
    return outcome;
}

TransformOutcome TransformOutcome::notice(std::string message, MessageLevel level) {
    TransformOutcome outcome;
    outcome.kind = Kind::message;
    outcome.message = std::move(message);
    outcome.level = level;
    return outcome;
}

TransformOutcome TransformOutcome::replacement(std::string text, std::string message,
                                               MessageLevel level) {
    TransformOutcome outcome;
    outcome.kind = Kind::text;
    outcome.text = std::move(text);
    outcome.message = std::move(message);
    outcome.level = level;
    return outcome;
}

std::optional<TransformOutcome> check_cancelled(const TransformContext& context) {
    if (context.is_cancelled()) return TransformOutcome::failure(std::string(kCancelledMessage));
    return std::nullopt;
}

TransformOutcome finish_text_transformation(const TransformContext& context, std::string new_text,
                                            std::string_view success_message,
                                            std::string_view unchanged_message) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    return choose_outcome_message(context.text, std::move(new_text), success_message,
                                  unchanged_message);
}

TransformOutcome choose_outcome_message(std::string_view input, std::string new_text,
                                        std::string_view success_message,
                                        std::string_view unchanged_message) {
    // This has to be settled before new_text is moved: the arguments of the call below may be
    // evaluated in any order, and the level and message both depend on it.
    const bool unchanged = std::string_view(new_text) == input;
    return TransformOutcome::replacement(
        std::move(new_text), std::string(unchanged ? unchanged_message : success_message),
        unchanged ? MessageLevel::info : MessageLevel::success);
}

TransformOutcome message_outcome(const TransformContext& context, std::string message,
                                 MessageLevel level) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    return TransformOutcome::notice(std::move(message), level);
}

void report_progress(TransformContext& context, std::uint64_t current, std::uint64_t total) {
    std::uint32_t total32 = static_cast<std::uint32_t>(total);
    // A total that is zero after narrowing to 32 bits becomes 1, so the reporter is not given a
    // zero total.
    if (total32 == 0) total32 = 1;
    // One report for about each hundredth of the total, and a step of 1 for totals below 200,
    // where the division gives 0 or 1.
    const std::uint32_t step = total32 / 100 == 0 ? 1 : total32 / 100;
    const auto current32 = static_cast<std::uint32_t>(current);
    // With a total of 5000 the step is 50: after a report at 100, calls with 101 to 149 return
    // here and 150 is reported. Zero gets through at any time and restarts the count. A value
    // below last_progress wraps to a large unsigned difference, which normally gets through too.
    if (current32 != 0 && static_cast<std::uint32_t>(current32 - context.last_progress) < step) return;
    context.last_progress = current32;
    context.reporter(current32, total32);
}

}  // namespace vornalith::transform

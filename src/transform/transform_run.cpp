/*
 * Carries a request through the registry, the transformation and the channel, in that order, and
 * turns the outcome into one answer. A progress message that cannot be sent is ignored, but an
 * undelivered chunk fails the request, because the page would be left with an incomplete text. The
 * entry is removed before the first chunk goes out, so a cancel during delivery has no effect.
 */
#include "transform/transform_run.h"

#include <exception>

#include "transform/chunks.h"

namespace vornalith {

namespace {

// The handler's run on this task thread; an exception is what a task that cannot be joined reports.
Result<transform::TransformOutcome> run_request(const TransformRequest& request, const std::atomic<bool>& cancelled,
                                                const TransformChannelSend& send) {
    const transform::ProgressReporter reporter = [&send](std::uint32_t current, std::uint32_t total) {
        Json message;
        message["type"] = "progress";
        message["current"] = current;
        message["total"] = total;
        try {
            send(std::move(message));
        } catch (const std::exception&) {
            // A page that stopped listening still gets the answer, or its failure, at the end.
        }
    };
    transform::TransformContext context{request.text, cancelled, &request.params, reporter};
    try {
        return transform::run_transformation(request.action, context);
    } catch (const std::exception& error) {
        return Failure{"Failed to join transformation task: " + std::string(error.what())};
    }
}

// An absent level becomes an explicit null, so the key is in every answer.
Json level_json(const std::optional<transform::MessageLevel>& level) {
    return level ? Json(std::string(transform::message_level_name(*level))) : Json(nullptr);
}

}  // namespace

Result<Json> execute_transformation_request(TransformRegistry& registry, const std::string& window,
                                            TransformRequest request, const TransformChannelSend& send) {
    // This shared pointer keeps the flag alive for the whole run, even if another registration
    // under the same key replaces the entry.
    const auto flag = registry.register_request(window, request.request_id);
    auto ran = run_request(request, *flag, send);
    // Reached after a std::exception in the run too, since run_request turns it into a Failure.
    registry.unregister(window, request.request_id);
    // The input is released before the result is streamed, as both can be large.
    request.text = std::string();
    if (!ran) return ran.failure();

    transform::TransformOutcome& outcome = *ran;
    using Kind = transform::TransformOutcome::Kind;
    if (outcome.kind == Kind::failed) return Failure{outcome.message};
    Json answer;
    if (outcome.kind == Kind::message) {
        answer["kind"] = "show-message";
        answer["message"] = outcome.message;
        answer["level"] = level_json(outcome.level);
        return answer;
    }

    const auto ranges = transform::chunk_ranges(outcome.text);
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        Json chunk;
        chunk["type"] = "chunk";
        chunk["index"] = index;
        // Ranges are half-open: begin 4 and end 10 give the 6 bytes from offset 4.
        chunk["text"] = std::string_view(outcome.text).substr(ranges[index].begin, ranges[index].end - ranges[index].begin);
        try {
            send(std::move(chunk));
        } catch (const std::exception& error) {
            // Indexes on the channel count from 0, this sentence from 1: a failure at index 0
            // names chunk 1.
            return Failure{"Failed to deliver transformation result chunk " + std::to_string(index + 1) +
                           " to the UI: " + error.what()};
        }
    }
    answer["kind"] = "replace-text";
    answer["chunkCount"] = ranges.size();
    answer["message"] = outcome.message;
    answer["level"] = level_json(outcome.level);
    return answer;
}

}  // namespace vornalith

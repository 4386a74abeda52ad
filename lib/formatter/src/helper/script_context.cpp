/*
 * Runs formatting requests in a JavaScriptCore context and turns what the script leaves behind
 * into a ScriptAnswer. The constructor evaluates the script once and looks up its entry function;
 * if either step fails, load_error_ keeps the reason and format() answers unavailable from then
 * on. Otherwise format() calls the function, looks for a pending exception before it reads the
 * global answer, and clears whichever it found so that it cannot pass for the next request's
 * result.
 */
#include "helper/script_context.h"

#include <brotli/decode.h>

#include "bundle.h"
#include "formatter/runner.h"

namespace vornalith::formatter {

namespace {

// Goes through sized bytes rather than a C string, so text with an embedded NUL is not cut short.
// The data pointer is null for an empty string, hence the fallback.
std::string take_string(JSCValue* value) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out(data ? data : "", size);
    g_bytes_unref(bytes);
    return out;
}

std::string exception_text(JSCException* exception) {
    const char* message = jsc_exception_get_message(exception);
    std::string out = message ? message : "The formatter script failed.";
    // Keeps the first line only: "Bad token\n at 3" becomes "Bad token". Without a line feed, find
    // gives npos and the whole message stays.
    return out.substr(0, out.find('\n'));
}

// What the engine says when a string or list would pass its length limit (a joined result of
// more than 2^31 characters, say). Memory the machine lacks ends the process instead.
bool is_past_length_limit(std::string_view error) { return error == "Out of memory"; }

}  // namespace

std::optional<std::string> unpack_bundle() {
    if (kFormatterBundle.packed == nullptr || kFormatterBundle.plain_size == 0) return std::nullopt;
    std::string plain(kFormatterBundle.plain_size, '\0');
    std::size_t size = plain.size();
    // size goes in as the buffer's capacity and comes back as the bytes written; a shorter result
    // would leave trailing zero bytes in the script, so it is refused.
    if (BrotliDecoderDecompress(kFormatterBundle.packed_size, kFormatterBundle.packed, &size,
                                reinterpret_cast<std::uint8_t*>(plain.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != plain.size()) {
        return std::nullopt;
    }
    return plain;
}

ScriptContext::ScriptContext(const std::optional<std::string>& script) : context_(jsc_context_new()) {
    if (!script) {
        load_error_ = std::string(kFormattersMissingMessage);
        return;
    }
    JSCValue* result = jsc_context_evaluate_with_source_uri(context_, script->data(),
                                                            static_cast<gssize>(script->size()),
                                                            "vornalith-formatter.js", 1);
    g_object_unref(result);
    if (JSCException* exception = jsc_context_get_exception(context_)) {
        load_error_ = std::string(kFormattersFailedToStart) + exception_text(exception);
        // The context owns the exception, so its text is copied out before this.
        jsc_context_clear_exception(context_);
        return;
    }
    function_ = jsc_context_get_value(context_, "vornalithFormat");
    if (!jsc_value_is_function(function_)) load_error_ = "The code formatters failed to start.";
}

ScriptContext::~ScriptContext() {
    // Null when the constructor returned before the lookup.
    if (function_) g_object_unref(function_);
    g_object_unref(context_);
}

ScriptAnswer ScriptContext::format(const std::string& kind, const std::string& text, const std::string& options) {
    // Must come first: function_ may be null after a failed load.
    if (load_error_) return {AnswerStatus::unavailable, *load_error_};
    JSCValue* arguments[] = {string_value(kind), string_value(text), string_value(options)};
    JSCValue* returned = jsc_value_function_callv(function_, 3, arguments);
    for (JSCValue* argument : arguments) g_object_unref(argument);
    g_object_unref(returned);

    ScriptAnswer answer;
    if (JSCException* exception = jsc_context_get_exception(context_)) {
        answer.text = exception_text(exception);
        jsc_context_clear_exception(context_);
    } else if (JSCValue* settled = jsc_context_get_value(context_, "vornalithAnswer"); jsc_value_is_object(settled)) {
        JSCValue* formatted = jsc_value_object_get_property(settled, "text");
        JSCValue* error = jsc_value_object_get_property(settled, "error");
        // A string counts as success even when empty, and wins over any error beside it.
        if (jsc_value_is_string(formatted)) {
            answer = {AnswerStatus::formatted, take_string(formatted)};
        } else {
            answer.text = jsc_value_is_undefined(error) ? "The formatter gave no text." : take_string(error);
        }
        g_object_unref(formatted);
        g_object_unref(error);
        g_object_unref(settled);
        // The answer holds the whole text; let it go before the next request.
        JSCValue* cleared = jsc_context_evaluate(context_, "globalThis.vornalithAnswer = undefined;", -1);
        g_object_unref(cleared);
    } else {
        // settled is still in scope in this branch and holds a reference here too.
        g_object_unref(settled);
        answer.text = "The formatter did not finish.";
    }
    // Only failures are tested, so a formatted text reading "Out of memory" stays formatted.
    if (answer.status == AnswerStatus::failed && is_past_length_limit(answer.text)) {
        answer.status = AnswerStatus::too_long;
    }
    return answer;
}

// The caller owns the returned reference.
JSCValue* ScriptContext::string_value(const std::string& text) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
    g_bytes_unref(bytes);
    return value;
}

}  // namespace vornalith::formatter

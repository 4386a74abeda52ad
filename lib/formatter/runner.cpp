/*
 * Formats text by passing requests from calling threads to one worker thread that owns the
 * JavaScript context. format() queues a pointer to its own Job and blocks on the future; run()
 * takes jobs in order, has Context call the script, and fulfils the promise. mutex_ guards the
 * queue, the stop flag and the start of the thread. Script failures come back as error text in the
 * answer, and a script that could not be loaded marks each answer unavailable.
 */
#include "formatter/runner.h"

#include <jsc/jsc.h>

#include "formatter/bundle.h"

#include <brotli/decode.h>

namespace vornalith::formatter {

namespace {

// Goes through bytes and an explicit size so that text with embedded NUL characters is not cut
// short.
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
    // Keeps the first line only; with no newline, find gives npos and substr keeps the whole
    // message.
    return out.substr(0, out.find('\n'));
}

std::optional<std::string> unpack_bundle() {
    if (kFormatterBundle.packed == nullptr || kFormatterBundle.plain_size == 0) return std::nullopt;
    std::string plain(kFormatterBundle.plain_size, '\0');
    // In: the room available. Out: the bytes written, which must equal plain_size exactly or the
    // bundle is refused.
    std::size_t size = plain.size();
    if (BrotliDecoderDecompress(kFormatterBundle.packed_size, kFormatterBundle.packed, &size,
                                reinterpret_cast<std::uint8_t*>(plain.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != plain.size()) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace

// The JavaScript context, owned and used by the formatter thread only.
class FormatterRunner::Context {
public:
    // On failure load_error_ is set and the object stays usable for answering; function_ may then
    // still be null, which the destructor allows for.
    explicit Context(const std::optional<std::string>& script) : context_(jsc_context_new()) {
        if (!script) {
            load_error_ = std::string(kFormattersMissingMessage);
            return;
        }
        JSCValue* result = jsc_context_evaluate_with_source_uri(context_, script->data(),
                                                                static_cast<gssize>(script->size()),
                                                                "vornalith-formatter.js", 1);
        // The script is evaluated for the function it defines, so its result is dropped. A throw
        // shows up as the context's pending exception, checked next.
        g_object_unref(result);
        if (JSCException* exception = jsc_context_get_exception(context_)) {
            // The message is copied before the exception is cleared, as the context owns it.
            load_error_ = "The code formatters failed to start: " + exception_text(exception);
            jsc_context_clear_exception(context_);
            return;
        }
        function_ = jsc_context_get_value(context_, "vornalithFormat");
        if (!jsc_value_is_function(function_)) load_error_ = "The code formatters failed to start.";
    }

    ~Context() {
        if (function_) g_object_unref(function_);
        g_object_unref(context_);
    }

    FormatAnswer format(const Job& job) {
        // Must come before the call below, since function_ may be null or not a function here.
        if (load_error_) return {false, {}, *load_error_, true};
        JSCValue* arguments[] = {string_value(job.kind), string_value(job.text), string_value(job.options)};
        JSCValue* returned = jsc_value_function_callv(function_, 3, arguments);
        for (JSCValue* argument : arguments) g_object_unref(argument);
        // The return value is not the answer; that is read from the vornalithAnswer global below.
        g_object_unref(returned);

        FormatAnswer answer;
        if (JSCException* exception = jsc_context_get_exception(context_)) {
            answer.error = exception_text(exception);
            jsc_context_clear_exception(context_);
            return answer;
        }
        JSCValue* settled = jsc_context_get_value(context_, "vornalithAnswer");
        if (jsc_value_is_object(settled)) {
            JSCValue* text = jsc_value_object_get_property(settled, "text");
            JSCValue* error = jsc_value_object_get_property(settled, "error");
            // A string in text wins over error. Without one, an undefined error gets a fixed
            // sentence, and another value is converted to a string.
            if (jsc_value_is_string(text)) {
                answer.ok = true;
                answer.text = take_string(text);
            } else {
                answer.error = jsc_value_is_undefined(error) ? "The formatter gave no text." : take_string(error);
            }
            g_object_unref(text);
            g_object_unref(error);
        } else {
            answer.error = "The formatter did not finish.";
        }
        g_object_unref(settled);
        // The answer holds the whole text; let it go before the next request.
        JSCValue* cleared = jsc_context_evaluate(context_, "globalThis.vornalithAnswer = undefined;", -1);
        g_object_unref(cleared);
        return answer;
    }

private:
    JSCValue* string_value(const std::string& text) {
        GBytes* bytes = g_bytes_new(text.data(), text.size());
        JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
        g_bytes_unref(bytes);
        return value;
    }

    JSCContext* context_;
    JSCValue* function_ = nullptr;
    std::optional<std::string> load_error_;
};

FormatterRunner::FormatterRunner(ScriptSource source) : source_(std::move(source)) {}

// Jobs already queued are still answered, because run() returns only once the queue is empty. The
// lock is dropped before the join, as the worker needs it to finish.
FormatterRunner::~FormatterRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

FormatAnswer FormatterRunner::format(std::string_view kind, std::string_view text,
                                     std::string_view options_json) {
    // Lives on this stack frame while the queue holds its address, so this function must not
    // return before the worker has answered.
    Job job{std::string(kind), std::string(text), std::string(options_json), {}};
    auto answer = job.answer.get_future();
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock, so that two first requests arriving together start one thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        jobs_.push_back(&job);
    }
    wake_.notify_one();
    return answer.get();
}

void FormatterRunner::run() {
    // Created without holding the lock, so callers can queue while the script loads, and destroyed
    // on this same thread when the loop ends.
    Context context(source_());
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        // Runs outside the lock, so other threads can queue requests during a long format.
        job->answer.set_value(context.format(*job));
    }
}

FormatterRunner& shared_formatter() {
    // Never destroyed: joining the thread at exit would hold the program's exit up for as long as a
    // format still runs.
    static FormatterRunner* runner = new FormatterRunner(unpack_bundle);
    return *runner;
}

}  // namespace vornalith::formatter

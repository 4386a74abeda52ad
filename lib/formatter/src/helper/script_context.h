// The formatter script in a JavaScript context (JavaScriptCore's GLib API, no display).
//
// The script defines `vornalithFormat(kind, text, optionsJson)`, which leaves its answer in the
// global `vornalithAnswer` as {text} or {error} (settled by the time the call returns).
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

#include "frames.h"

namespace vornalith::formatter {

struct ScriptAnswer {
    AnswerStatus status = AnswerStatus::failed;
    std::string text;  // the formatted text, or one line saying what went wrong
};

class ScriptContext {
public:
    // `script` absent: the build has no formatters, and every request answers so.
    explicit ScriptContext(const std::optional<std::string>& script);
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    ScriptAnswer format(const std::string& kind, const std::string& text, const std::string& options);

private:
    JSCValue* string_value(const std::string& text);

    JSCContext* context_;
    JSCValue* function_ = nullptr;
    std::optional<std::string> load_error_;
};

// The formatter bundle embedded in the helper, unpacked; absent when the build has none.
std::optional<std::string> unpack_bundle();

}  // namespace vornalith::formatter

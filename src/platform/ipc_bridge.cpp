/*
 * Turns requests from the page into command runs and sends each outcome back the way the request
 * came. A script message or a POST with raw bytes becomes a CommandRequest, and both end in route,
 * which admits it and passes it to the shell keys, the framework keys or the dispatcher. The
 * Answer callback hides which transport is waiting. Raw results of script messages are parked in
 * GtkApp until a second request fetches them. The quoting helpers also build the scripts that push
 * events and channel messages to the page.
 */
#include "platform/ipc_bridge.h"

#include <functional>
#include <memory>

#include "app/dispatcher.h"
#include "app/permissions.h"
#include "base/json_read.h"
#include "commands/command_table.h"
#include "platform/gtk_app.h"
#include "platform/main_thread.h"
#include "platform/page_scheme.h"
#include "platform/web_window.h"

namespace vornalith::platform {

namespace {



// Receives the one answer of a request; always called on the main thread.
using Answer = std::function<void(Outcome&& outcome, std::uint64_t channel_messages)>;

// Compact output that keeps non-ASCII text as it is. Invalid UTF-8 is replaced with U+FFFD; with
// the default handler the library would throw while an answer is being built.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Appends `text` (valid UTF-8, no raw control characters: an event name or the JSON text of a value)
// as a JavaScript string literal. The JSON text is made once and only quoted here, so a large channel
// message is not serialized a second time.
void append_js_string(std::string& out, std::string_view text) {
    // Room for the text, its two quotes and about one escape per 16 bytes; more escapes only cost
    // another allocation.
    out.reserve(out.size() + text.size() + text.size() / 16 + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An unescaped quote would end the literal early. The backslash is doubled so that the
        // JSON text's own escapes survive script parsing: \n in the JSON goes out as \\n and is
        // read back as \n.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // Line and paragraph separators end a string literal in older script parsers.
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The separator takes three bytes, E2 80 A8 or E2 80 A9; the loop's own increment
            // covers the remaining one.
            i += 2;
        } else {
            out += c;
        }
    }
    out += '"';
}

// `(function(h){if(h&&typeof h.<method>==='function')h.<method>(<head><JSON text as a string>);})(...)`
std::string page_call(std::string_view method, std::string_view head, const Json& value) {
    const std::string json = dump(value);
    std::string script;
    script.reserve(json.size() + json.size() / 16 + 128);
    // The method is tested first because the page may have no such handler; the script then does
    // nothing instead of throwing. The method name is inserted unquoted, so it must be a plain
    // identifier.
    script.append("(function(h){if(h&&typeof h.").append(method).append("==='function')h.").append(method).append("(");
    script.append(head);
    append_js_string(script, json);
    script.append(");})(window.__VORNALITH_IPC__);");
    return script;
}

Outcome refusal(const std::string& name) { return Outcome::fail("Command " + echoed_value(name) + " not allowed by ACL"); }
Outcome not_found(const std::string& name) { return Outcome::fail("Command " + echoed_value(name) + " not found"); }

// Decides whether an unadmitted name is reported as refused or as not found. A name that starts
// with "plugin:" counts as known even if no such key is handled, so an unadmitted "plugin:x|y" is
// refused.
bool is_known_key(GtkApp& app, const std::string& name) {
    return command_table().find(name) || app.extra_command(name) || name.rfind("plugin:", 0) == 0;
}

// The bridge's own requests from the scripts it injects: opening links and the native alert and confirm.
void handle_shell_request(GtkApp& app, WebWindow& window, CommandRequest& request, const Answer& answer) {
    CommandCall call(request);
    const std::string& name = call.name();
    if (name == "__shell|open_link") {
        const std::string url = call.arg<std::string>("url");
        // Calling rfind at position 0 makes this a prefix test. The list matches the one in the
        // host script's click handler and also holds for page code that posts the command without
        // a click.
        for (const char* scheme : {"http:", "https:", "mailto:", "tel:"}) {
            if (url.rfind(scheme, 0) == 0) {
                answer(Outcome::from_error_text(app.open_url(url)), 0);
                return;
            }
        }
        answer(Outcome::fail("Only web, mail and telephone links open outside."), 0);
        return;
    }
    const bool confirm = name == "__shell|confirm";
    if (!confirm && name != "__shell|alert") {
        answer(not_found(name), 0);
        return;
    }
    const std::string message = call.arg<std::string>("message");
    // The message goes in through "%s" because this parameter is a format string; a percent sign
    // in the message would otherwise be read as a conversion.
    GtkWidget* dialog = gtk_message_dialog_new(window.gtk_window(), GTK_DIALOG_MODAL,
                                               confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(config::kProductName).c_str());
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Lives as long as the signal connection, whose destroy function deletes it. For an alert it
    // stays empty, because the alert is answered below without waiting for the user.
    auto* pending = new Answer(confirm ? answer : Answer());
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                              auto& pending = *static_cast<Answer*>(data);
                              // The exchange empties the stored answer before calling it, so a
                              // second response cannot answer again. OK gives true; Cancel and
                              // closing the dialog give false.
                              if (pending) std::exchange(pending, Answer())(Outcome::json(response == GTK_RESPONSE_OK), 0);
                              gtk_widget_destroy(GTK_WIDGET(dialog));
                          }),
                          pending, [](gpointer data, GClosure*) { delete static_cast<Answer*>(data); }, GConnectFlags(0));
    gtk_widget_show(dialog);
    // An alert returns at once; a confirm answers when the user does.
    if (!confirm) answer(Outcome::null(), 0);
}

// The framework keys: events, window operations, the clipboard write and the operating-system type.
Outcome handle_framework_key(GtkApp& app, WebWindow& window, CommandRequest& request) {
    CommandCall call(request);
    const std::string& name = call.name();
    if (name == "plugin:event|listen") {
        // The id comes from the page rather than being made here. It is returned as the event id,
        // and unlisten takes it back as "eventId".
        const auto event = call.arg<std::string>("event");
        const auto id = call.arg<std::uint64_t>("handler");
        window.listen(event, id);
        return Outcome::json(id);
    }
    if (name == "plugin:event|unlisten") {
        const auto event = call.arg<std::string>("event");
        window.unlisten(event, call.arg<std::uint64_t>("eventId"));
        return Outcome::null();
    }
    if (name == "plugin:event|emit") {
        const auto event = call.arg<std::string>("event");
        // Stays null when the arguments are not a JSON object or have no "payload" field.
        Json payload = nullptr;
        if (const auto* args = std::get_if<Json>(&request.payload); args && args->is_object() && args->contains("payload")) {
            payload = args->at("payload");
        }
        app.emit_all(event, payload);
        return Outcome::null();
    }
    if (name == "plugin:os|os_type") return Outcome::json("linux");
    if (name == "plugin:clipboard-manager|write_text") {
        return Outcome::from_error_text(app.set_clipboard_text(call.arg<std::string>("text")));
    }
    // From here on the keys act on the window and share the null answer at the end, apart from
    // is_maximized, which returns its own value, and unknown names.
    GtkWindow* gtk_window = window.gtk_window();
    if (name == "plugin:window|close") {
        window.request_close();
    } else if (name == "plugin:window|minimize") {
        gtk_window_iconify(gtk_window);
    } else if (name == "plugin:window|toggle_maximize" || name == "plugin:window|internal_toggle_maximize") {
        window.toggle_maximize();
    } else if (name == "plugin:window|is_maximized") {
        return Outcome::json(static_cast<bool>(gtk_window_is_maximized(gtk_window)));
    } else if (name == "plugin:window|start_dragging") {
        window.start_dragging();
    } else {
        return not_found(name);
    }
    return Outcome::null();
}

// Admission, then the bridge's own keys or the dispatcher. Main thread.
void route(GtkApp& app, WebWindow& window, CommandRequest&& request, Answer answer) {
    // A copy, because the request is moved away below while the name is still needed for the
    // not-found answer.
    const std::string name = request.name;
    // The label is taken from the window object, not from anything the page sent.
    request.window = window.label();
    request.app = &app;
    try {
        const bool local = window.page_is_local();
        if (name.rfind("__shell|", 0) == 0) {
            // The injected scripts' own requests: only for the app's page, in any of its windows.
            if (local) {
                handle_shell_request(app, window, request, answer);
            } else {
                answer(refusal(name), 0);
            }
            return;
        }
        const CommandSpec* extra = app.extra_command(name);
        // An extra command does not consult the allow list; it needs the main window showing a
        // local page. For other names the allow list decides by name, window label and whether the
        // page is local.
        const bool admitted =
            extra ? (window.label() == config::kMainWindow.label && local)
                  : check_command_access(name, window.label(), local ? ExecutionContext::Local : ExecutionContext::Remote);
        if (!admitted) {
            answer(is_known_key(app, name) ? refusal(name) : not_found(name), 0);
            return;
        }
        if (name.rfind("plugin:", 0) == 0) {
            answer(handle_framework_key(app, window, request), 0);
            return;
        }
    } catch (const CommandError& error) {
        // Catches a CommandError from admission or from a key handled directly, so that the page
        // still gets an answer. The dispatcher runs after this block.
        answer(Outcome::error(error.value), 0);
        return;
    }

    // The answer is copied into the callback, not moved, because it is needed again below if the
    // dispatcher turns the name down. A command may call this from a worker thread.
    request.respond = [answer](Outcome&& outcome, std::uint64_t channel_messages) {
        if (on_main_thread()) {
            answer(std::move(outcome), channel_messages);
            return;
        }
        // A std::function needs a copyable callable, so the outcome travels in a shared holder and
        // is moved out on the main thread without copying its bytes.
        auto owned = std::make_shared<Outcome>(std::move(outcome));
        // Queued after the command's channel messages, which went the same way.
        post_to_main([answer, owned, channel_messages] { answer(std::move(*owned), channel_messages); });
    };
    // Looked up again because the first result is local to the try block. An extra command takes
    // precedence over one of the same name in the table, as it did for admission.
    if (const CommandSpec* extra = app.extra_command(name)) {
        run_command(*extra, std::move(request));
    } else if (!invoke_dispatcher(command_table(), std::move(request))) {
        answer(not_found(name), 0);
    }
}

// One pending reply of the script-message handler and the script context it is built in.
class ScriptReply {
public:
    // Both references are taken because the answer may come long after the signal handler has
    // returned.
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~ScriptReply() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    // A copy would release the same references twice, so the object is shared through a shared_ptr
    // instead.
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;

    // `[ok, json-text, count]`, or for raw bytes `[true, "", count, token]`: the host script then
    // fetches the bytes under "/__ipc__/result/<token>" and hands the page an ArrayBuffer.
    void send(GtkApp& app, Outcome&& outcome, std::uint64_t channel_messages) {
        const bool raw = outcome.kind() == Outcome::Kind::Bytes;
        const std::string body = raw ? std::string() : dump(outcome.value());
        JSCValue* text = jsc_value_new_string(context_, body.c_str());
        JSCValue* answer = nullptr;
        if (raw) {
            const std::string token = app.keep_raw_result(std::move(outcome.data()));
            // The arguments are read as pairs of type and value up to G_TYPE_NONE, so the count
            // must really be a double to match G_TYPE_DOUBLE. JavaScript numbers are doubles as
            // well.
            answer = jsc_value_new_array(context_, G_TYPE_BOOLEAN, TRUE, JSC_TYPE_VALUE, text, G_TYPE_DOUBLE,
                                         static_cast<double>(channel_messages), G_TYPE_STRING, token.c_str(), G_TYPE_NONE);
        } else {
            answer = jsc_value_new_array(context_, G_TYPE_BOOLEAN, outcome.ok() ? TRUE : FALSE, JSC_TYPE_VALUE, text,
                                         G_TYPE_DOUBLE, static_cast<double>(channel_messages), G_TYPE_NONE);
        }
        webkit_script_message_reply_return_value(reply_, answer);
        g_object_unref(answer);
        g_object_unref(text);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Missing and non-string properties both give nullopt, so {cmd: 5} is treated like a message
// without a command. An empty string is a value, not nullopt.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
    if (!jsc_value_object_has_property(object, name)) return std::nullopt;
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::optional<std::string> text;
    if (jsc_value_is_string(value)) {
        // As bytes: a C string would end at a NUL, and "name\0x" would become "name".
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        // The data pointer can be null when the size is 0, hence the fallback.
        text.emplace(data ? data : "", size);
        g_bytes_unref(bytes);
    }
    g_object_unref(value);
    return text;
}

// Holds the label instead of a window pointer, so a message that arrives after the window is gone
// finds no window instead of following a dangling pointer. The app must outlive the signal
// connection.
struct BridgeTarget {
    GtkApp* app;
    std::string label;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* script_reply,
                           gpointer data) {
    auto* target = static_cast<BridgeTarget*>(data);
    GtkApp& app = *target->app;
    // Shared because the answer is copied into callbacks that may outlive this call; the last copy
    // to go releases the reply.
    auto reply = std::make_shared<ScriptReply>(script_reply, jsc_value_get_context(message));
    Answer answer = [&app, reply](Outcome&& outcome, std::uint64_t count) { reply->send(app, std::move(outcome), count); };

    const std::optional<std::string> name = jsc_value_is_object(message) ? string_property(message, "cmd") : std::nullopt;
    if (!name) {
        answer(Outcome::fail("The request names no command."), 0);
        // TRUE tells WebKit that the message is handled. The same holds at the end of the
        // function, where the reply may still be pending.
        return TRUE;
    }
    WebWindow* window = app.window(target->label);
    if (!window) {
        answer(refusal(*name), 0);
        return TRUE;
    }
    CommandRequest request;
    request.name = *name;
    // A message without a string "args" keeps the request's default payload.
    if (auto args = string_property(message, "args")) {
        std::optional<DuplicateKey> duplicate;
        Json parsed = read_json_in_place(*args, &duplicate);
        if (parsed.is_discarded()) {
            // A repeated key gets its own message, since such text can otherwise be well-formed
            // JSON.
            answer(Outcome::fail(duplicate ? duplicate_key_error(*name, *duplicate)
                                           : "invalid args for command `" + echoed_value(*name) + "`: the arguments are not JSON"),
                   0);
            return TRUE;
        }
        request.payload = std::move(parsed);
    }
    route(app, *window, std::move(request), std::move(answer));
    return TRUE;
}

// Reads a whole stream; runs beside the main loop.
std::string read_all(GInputStream* stream) {
    std::string data;
    if (!stream) return data;
    char buffer[256 * 1024];
    for (;;) {
        // Blocks until data arrives. A body of 600 KiB takes at least three reads, and a result of
        // 0 marks the end of the stream.
        const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

// The header map of a raw body, sent as URI-escaped JSON in one header so that every value (leading
// blanks, any character) arrives exactly.
std::map<std::string, std::string> raw_headers(WebKitURISchemeRequest* request) {
    std::map<std::string, std::string> headers;
    SoupMessageHeaders* http = webkit_uri_scheme_request_get_http_headers(request);
    const char* encoded = http ? soup_message_headers_get_one(http, "X-Vornalith-Headers") : nullptr;
    if (!encoded) return headers;
    // Undoes the encodeURIComponent of the host script. The result is null for a malformed escape,
    // so the next line substitutes empty text.
    char* decoded = g_uri_unescape_string(encoded, nullptr);
    const Json json = read_json(decoded ? decoded : "");
    g_free(decoded);
    if (!json.is_object()) return headers;
    for (const auto& [name, value] : json.items()) {
        // Values that are not strings are left out: {"a":"x","b":1} gives only "a".
        if (value.is_string()) headers[name] = value.get<std::string>();
    }
    return headers;
}

// The status is 200 even when the command failed. The host script reads success from
// X-Vornalith-Ok and the form of the body from X-Vornalith-Raw, so the header names must stay the
// same on both sides.
void answer_raw_body(WebKitURISchemeRequest* request, Outcome&& outcome, std::uint64_t channel_messages) {
    std::vector<std::pair<std::string, std::string>> headers{
        {"X-Vornalith-Ok", outcome.ok() ? "1" : "0"},
        {"X-Vornalith-Channel-Messages", std::to_string(channel_messages)},
        {"Cache-Control", "no-store"},
    };
    if (outcome.kind() == Outcome::Kind::Bytes) {
        headers.emplace_back("X-Vornalith-Raw", "1");
        finish_scheme_request(request, 200, "application/octet-stream", headers, std::move(outcome.data()).take_text());
    } else {
        finish_scheme_request(request, 200, "application/json", headers, dump(outcome.value()));
    }
    // Drops the reference taken in handle_ipc_scheme_request, so this function may run only once
    // per request.
    g_object_unref(request);
}

}  // namespace

void attach_ipc_bridge(GtkApp& app, const std::string& window_label, WebKitUserContentManager* manager) {
    auto* target = new BridgeTarget{&app, window_label};
    // Connected before the handler name is registered, so no message can arrive without a
    // receiver. The target is deleted together with the connection.
    g_signal_connect_data(manager, "script-message-with-reply-received::vornalith", G_CALLBACK(on_script_message), target,
                          [](gpointer data, GClosure*) { delete static_cast<BridgeTarget*>(data); }, GConnectFlags(0));
    // The name must match the signal detail above and messageHandlers.vornalith in the host
    // script.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "vornalith", nullptr);
}

void handle_ipc_scheme_request(GtkApp& app, WebKitURISchemeRequest* request, std::string_view path) {
    static const std::vector<std::pair<std::string, std::string>> kNoStore{{"Cache-Control", "no-store"}};
    // The path starts after kIpcPrefix. Both "result/" and "invoke/" have seven characters, so
    // "result/abc" yields the token "abc".
    if (path.rfind("result/", 0) == 0) {
        if (auto bytes = app.take_raw_result(path.substr(7))) {
            finish_scheme_request(request, 200, "application/octet-stream", kNoStore, std::move(*bytes).take_text());
        } else {
            finish_scheme_request(request, 404, "text/plain; charset=utf-8", kNoStore, "No such result.");
        }
        return;
    }
    // The sender is identified by the web view that made the request, not by anything in its text.
    WebWindow* window = app.window_of_view(webkit_uri_scheme_request_get_web_view(request));
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (path.rfind("invoke/", 0) != 0 || !window || !method || std::string_view(method) != "POST") {
        finish_scheme_request(request, 404, "text/plain; charset=utf-8", kNoStore, "No such request.");
        return;
    }
    CommandRequest command;
    command.name = std::string(path.substr(7));
    RawRequest raw;
    raw.headers = raw_headers(request);
    const std::string label = window->label();
    // Keeps the request alive for the answer, which comes after this function has returned.
    g_object_ref(request);
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    // Shared holders keep the lambdas copyable, while the contents are moved on into route at the
    // end.
    auto shared = std::make_shared<CommandRequest>(std::move(command));
    auto body = std::make_shared<RawRequest>(std::move(raw));
    // Reading the body may block, so it happens on the runtime; looking up the window and routing
    // go back to the main thread.
    app.runtime().spawn([&app, request, stream, shared, body, label] {
        body->body = read_all(stream);
        if (stream) g_object_unref(stream);
        post_to_main([&app, request, shared, body, label] {
            Answer answer = [request](Outcome&& outcome, std::uint64_t count) {
                answer_raw_body(request, std::move(outcome), count);
            };
            // Looked up again by label, because the window may have closed while the body was
            // being read.
            WebWindow* window = app.window(label);
            if (!window) {
                answer(refusal(shared->name), 0);
                return;
            }
            shared->payload = std::move(*body);
            route(app, *window, std::move(*shared), std::move(answer));
        });
    });
}

// An event "saved" with the payload {"n":1} becomes h.event("saved","{\"n\":1}"), so the handler
// gets the payload as JSON text and has to parse it.
std::string event_script(std::string_view event, const Json& payload) {
    std::string head;
    append_js_string(head, event);  // the program's own names: plain text
    head += ',';
    return page_call("event", head, payload);
}

// The two numbers stand unquoted before the message: channel 3, sequence 5 and a null message give
// h.channel(3,5,"null").
std::string channel_script(std::uint64_t channel, std::uint64_t seq, const Json& message) {
    return page_call("channel", std::to_string(channel) + "," + std::to_string(seq) + ",", message);
}

}  // namespace vornalith::platform

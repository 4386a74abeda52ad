// vornalith-test-app: the program with a test page and a few commands of its own that the
// end-to-end tests need (large raw results, channels, raw-body echo, a second window). Never shipped.
#include <future>
#include <mutex>

#include "app/assets.h"
#include "platform/gtk_app.h"
#include "platform/main_thread.h"
#include "platform/web_window.h"

using namespace vornalith;

namespace {

// `size` bytes of a pattern the page can check. The pattern is made once per size, so that a
// benchmark measures the transport rather than the making.
Outcome test_bytes(CommandCall& call) {
    const auto size = call.arg<std::uint64_t>("size");
    static std::mutex mutex;
    static std::string pattern;
    std::lock_guard lock(mutex);
    if (pattern.size() != size) {
        pattern.assign(size, '\0');
        for (std::uint64_t i = 0; i < size; ++i) pattern[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    }
    return Outcome::bytes(pattern);
}

// `count` channel messages, then the answer.
Outcome test_channel(CommandCall& call) {
    const auto count = call.arg<std::uint64_t>("count");
    CommandChannel channel = call.channel();
    for (std::uint64_t i = 0; i < count; ++i) channel.send(Json{{"index", i}});
    return Outcome::json(Json{{"sent", count}});
}

// The raw body's bytes and headers as the core received them.
Outcome test_raw_echo(CommandCall& call) {
    const RawRequest& raw = call.raw();
    Json bytes = Json::array();
    for (unsigned char c : raw.body) bytes.push_back(c);
    return Outcome::json(Json{{"bytes", bytes}, {"headers", raw.headers}});
}

// Opens a second window with the label `label`, lets its page invoke `get_app_info` and answers the
// reply that page received; the window is closed again.
Outcome test_invoke_from_window(CommandCall& call) {
    auto& app = dynamic_cast<platform::GtkApp&>(call.app());
    const std::string label = call.arg<std::string>("label");
    auto result = std::make_shared<std::promise<std::string>>();
    auto reply = result->get_future();
    platform::post_to_main([&app, label, result] {
        platform::WebWindow& window = app.create_window(config::kMainWindow, label);
        window.when_ready([&app, label, result] {
            platform::WebWindow* ready = app.window(label);
            const char* body =
                "return JSON.stringify(await window.webkit.messageHandlers.vornalith.postMessage("
                "{cmd: 'get_app_info', args: '{}'}));";
            auto* pending = new std::shared_ptr<std::promise<std::string>>(result);
            webkit_web_view_call_async_javascript_function(
                ready->view(), body, -1, nullptr, nullptr, nullptr, nullptr,
                +[](GObject* view, GAsyncResult* res, gpointer data) {
                    auto* pending = static_cast<std::shared_ptr<std::promise<std::string>>*>(data);
                    GError* error = nullptr;
                    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &error);
                    std::string text = "null";
                    if (value) {
                        char* chars = jsc_value_to_string(value);
                        text = chars;
                        g_free(chars);
                        g_object_unref(value);
                    } else {
                        text = Json(std::string("script failed: ") + error->message).dump();
                        g_error_free(error);
                    }
                    (*pending)->set_value(text);
                    delete pending;
                },
                pending);
        });
    });
    const std::string text = reply.get();
    app.destroy_window(label);
    return Outcome::json(Json::parse(text, nullptr, false));
}

}  // namespace

int main(int argc, char** argv) {
    platform::RunOptions options;
    options.page = &embedded_page();
    options.extra_commands = {
        {"test_bytes", Runs::Task, &test_bytes},
        {"test_channel", Runs::Task, &test_channel},
        {"test_raw_echo", Runs::Task, &test_raw_echo},
        {"test_invoke_from_window", Runs::Task, &test_invoke_from_window},
    };
    return platform::run(argc, argv, std::move(options));
}

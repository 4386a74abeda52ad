// Loaded into the web process: gives the page `window.__VORNALITH_IPC_RAW__(token, callback)`, which
// takes a raw result from the program as shared memory and calls back with an ArrayBuffer of its
// bytes (or null): large results cross the process boundary as one memory file, not as messages.
// It also keeps frames inside the page away from the program's script-message handler.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

namespace {

constexpr const char* kMessage = "vornalith-raw-result";

struct Pending {
    JSCValue* callback;
    JSCContext* context;
};

// Reads `size` bytes of `fd` into `target`; large results in a few slices at once, since the time
// goes into faulting in fresh pages, which runs on every core.
bool read_parallel(int fd, char* target, gsize size) {
    const gsize slices = size >= (gsize{16} << 20) ? 4 : 1;
    const gsize slice = (size + slices - 1) / slices;
    std::vector<std::thread> threads;
    std::vector<char> ok(slices, 0);
    for (gsize i = 0; i < slices; ++i) {
        threads.emplace_back([&, i] {
            const gsize begin = i * slice;
            const gsize end = std::min(size, begin + slice);
            gsize done = begin;
            while (done < end) {
                const ssize_t n = pread(fd, target + done, end - done, static_cast<off_t>(done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                done += static_cast<gsize>(n);
            }
            ok[i] = 1;
        });
    }
    for (auto& thread : threads) thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

JSCValue* array_buffer_from(JSCContext* context, WebKitUserMessage* reply) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    if (!fds || g_unix_fd_list_get_length(fds) != 1 || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64)) {
        return nullptr;
    }
    const gsize size = g_variant_get_uint64(parameters);
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);
    if (fd < 0) return nullptr;
    // The web process may not wrap foreign memory in an ArrayBuffer (its heap cage forbids it), so the
    // bytes are read once into a buffer of the page's own.
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    JSCValue* buffer = nullptr;
    if (size == 0) {
        buffer = jsc_value_typed_array_get_buffer(array);
    } else {
        gsize length = 0;
        auto* target = static_cast<char*>(jsc_value_typed_array_get_data(array, &length));
        if (target && length == size && read_parallel(fd, target, size)) buffer = jsc_value_typed_array_get_buffer(array);
    }
    g_object_unref(array);
    close(fd);
    return buffer;
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    JSCValue* answer = nullptr;
    if (WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr)) {
        answer = array_buffer_from(pending->context, reply);
        g_object_unref(reply);
    }
    if (!answer) answer = jsc_value_new_null(pending->context);
    if (JSCValue* ignored = jsc_value_function_call(pending->callback, JSC_TYPE_VALUE, answer, G_TYPE_NONE)) {
        g_object_unref(ignored);
    }
    g_object_unref(answer);
    g_object_unref(pending->callback);
    g_object_unref(pending->context);
    delete pending;
}

void take_raw_result(const char* token, JSCValue* callback, gpointer page) {
    if (!token || !jsc_value_is_function(callback)) return;
    auto* pending = new Pending{JSC_VALUE(g_object_ref(callback)), JSC_CONTEXT(g_object_ref(jsc_context_get_current()))};
    WebKitUserMessage* message = webkit_user_message_new(kMessage, g_variant_new_string(token));
    webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), message, nullptr, on_reply, pending);
}

// The program's script-message handler cannot tell which frame posted, so frames other than the main
// one lose the way to it: the accessor is removed from their own realm, which a frame of another
// origin cannot reach past.
constexpr const char* kCloseBridgeInFrame = R"JS((function () {
  for (var o = window.webkit; o && o !== Object.prototype; o = Object.getPrototypeOf(o)) delete o.messageHandlers;
})();)JS";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    if (!webkit_frame_is_main_frame(frame)) {
        if (JSCValue* done = jsc_context_evaluate(context, kCloseBridgeInFrame, -1)) g_object_unref(done);
        g_object_unref(context);
        return;
    }
    JSCValue* global = jsc_context_get_global_object(context);
    JSCValue* function = jsc_value_new_function(context, "__VORNALITH_IPC_RAW__", G_CALLBACK(take_raw_result), page,
                                                nullptr, G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE);
    jsc_value_object_set_property(global, "__VORNALITH_IPC_RAW__", function);
    g_object_unref(function);
    g_object_unref(global);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}

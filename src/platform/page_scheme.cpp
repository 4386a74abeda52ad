/*
 * Registers the page's URI scheme with WebKit and answers the requests made to it. on_request runs
 * for each one and checks that it names the page's origin. Paths under the bridge prefix go to the
 * bridge at once, and the rest are looked up as assets on a worker and come back through
 * post_to_main. finish_scheme_request builds the response for the asset path and is open to other
 * files too.
 */
#include "platform/page_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "app/assets.h"
#include "app/config/app_config.h"
#include "app/config/navigation.h"
#include "platform/gtk_app.h"
#include "platform/ipc_bridge.h"
#include "platform/main_thread.h"

namespace vornalith::platform {

namespace {

// `data` is the GtkApp passed at registration, so the app must outlive the web context's use of
// the scheme.
void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* app = static_cast<GtkApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto own_path = uri ? config::page_origin_path(uri) : std::nullopt;
    if (!own_path) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not the page's origin.");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::string path(*own_path);
    // g_uri_unescape_string returns null for a malformed escape, and the path is then used as it
    // came. "/a%20b" becomes "/a b". Decoding comes before the prefix test, so an escaped spelling
    // of the bridge prefix reaches the bridge as well.
    if (char* decoded = g_uri_unescape_string(path.c_str(), nullptr)) {
        path = decoded;
        g_free(decoded);
    }
    if (path.rfind(kIpcPrefix, 0) == 0) {
        handle_ipc_scheme_request(*app, request, path.substr(kIpcPrefix.size()));
        return;
    }
    // Decompression runs beside the main loop; the answer is handed back on the main thread.
    g_object_ref(request);
    app->runtime().spawn([app, request, path] {
        // A std::function needs a copyable closure and its captures are const inside, so the
        // answer sits behind a shared pointer: copies stay cheap and the body can still be moved
        // out.
        auto answer = std::make_shared<AssetResponse>(serve_asset(app->page(), path));
        post_to_main([request, answer] {
            finish_scheme_request(request, answer->status, answer->content_type, answer->headers,
                                  std::move(answer->body));
            g_object_unref(request);
        });
    });
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                           const std::vector<std::pair<std::string, std::string>>& header_list, std::string body) {
    // The string lives on the heap until the last reference to the GBytes goes, when the free
    // function deletes it. WebKit may therefore go on reading the stream after this function has
    // returned.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), soup_status_get_phrase(status));
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Replacing rather than appending means that the last value wins when a name occurs twice.
    for (const auto& [name, value] : header_list) soup_message_headers_replace(headers, name.c_str(), value.c_str());
    // The header map replaces what set_content_type recorded; with "nosniff" a script needs its type.
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only this function's own references. `headers` is not freed here because
    // set_http_headers took ownership of it.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void register_page_scheme(GtkApp& app, WebKitWebContext* context) {
    const std::string scheme(config::kPageScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure makes WebKit treat the page as a secure context, as it does https; CORS-enabled lets
    // fetches to the scheme take part in cross-origin checks.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace vornalith::platform

// The page's requests: the script-message handler "vornalith" with reply. Each request is admitted
// against the allow list for the window that sent it, then routed to the bridge's own keys (events,
// window operations, clipboard, operating-system type) or to the dispatcher; the reply is
// `[ok, body, channelMessages]`, body being JSON text or an ArrayBuffer of raw bytes.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "app/command.h"

namespace vornalith::platform {

class GtkApp;

void attach_ipc_bridge(GtkApp& app, const std::string& window_label, WebKitUserContentManager* manager);

// Paths under the page scheme that carry bytes: "invoke/<command>" (a POST whose body is the raw
// request body) and "result/<token>" (a raw result kept for the page).
inline constexpr std::string_view kIpcPrefix = "/__ipc__/";
void handle_ipc_scheme_request(GtkApp& app, WebKitURISchemeRequest* request, std::string_view path);

// Script that delivers an event to the page's bridge.
std::string event_script(std::string_view event, const Json& payload);
// Script that delivers one channel message to the page's bridge.
std::string channel_script(std::uint64_t channel, std::uint64_t seq, const Json& message);

}  // namespace vornalith::platform

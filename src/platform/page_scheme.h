// The app's own URI scheme: serves the embedded page from memory with its security headers, and
// carries the bridge's byte transports under "/__ipc__/" (raw request bodies and raw results).
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace vornalith::platform {

class GtkApp;

void register_page_scheme(GtkApp& app, WebKitWebContext* context);

// Answers a scheme request; the body moves into the response without a copy. Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                           const std::vector<std::pair<std::string, std::string>>& headers, std::string body);

}  // namespace vornalith::platform

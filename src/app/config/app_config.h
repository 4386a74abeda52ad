// The program's whole configuration, as constants: its identity (the version and the identifier are
// generated from CMake into base/app_identity.h), the definition of the window "main" and the
// security settings of the served page. Nothing is read from a file at run time.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/app_identity.h"

namespace vornalith::config {

inline constexpr std::string_view kProductName = "Vornalith";
// This build leaves updates to the system's package manager; it carries no update feed or key.
inline constexpr std::string_view kUpdatePolicy = "system-managed";
// The project's repository; the licence and release addresses are formed from it.
inline constexpr std::string_view kRepositoryUrl = "https://git.vornalith.app/vornalith/vornalith";

// The page is served under the custom scheme's origin "vornalith://localhost".
inline constexpr std::string_view kPageScheme = "vornalith";
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kPageOrigin = "vornalith://localhost";

struct Rgba {
    std::uint8_t red, green, blue, alpha;
};

struct WindowDefinition {
    std::string_view label;
    std::string_view page;   // path the window opens; the root serves the embedded "index.html"
    std::string_view title;
    int width, height;       // inner size in logical pixels, before a saved state is restored
    int min_width, min_height;
    bool visible;            // when created; the shell shows it once the page is ready
    bool decorations;        // the page draws its own title bar
    bool resizable;
    bool drag_drop;          // dropped files reach the native side
    bool zoom_hotkeys;       // the page uses Mod+= and Mod+- for the editor's font size
    Rgba background;         // shown before the page paints
};

inline constexpr WindowDefinition kMainWindow{
    .label = "main",
    .page = "/",
    .title = "Vornalith",
    .width = 800,
    .height = 600,
    .min_width = 400,
    .min_height = 300,
    .visible = false,
    .decorations = false,
    .resizable = true,
    .drag_drop = true,
    .zoom_hotkeys = false,
    .background = {0x1B, 0x1E, 0x26, 0xFF},
};

// The content security policy of served HTML pages; the hashes of the allowed scripts are added to
// "script-src" when a page is served. The command bridge is a script-message handler, not a
// network request, so "connect-src" needs nothing beyond the page's own origin.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-src 'none'; frame-ancestors 'none'; worker-src 'none'; media-src 'none'";

// Headers every served file carries.
inline constexpr std::pair<std::string_view, std::string_view> kSecurityHeaders[] = {
    {"X-Content-Type-Options", "nosniff"},
};

inline constexpr std::string_view kPermissionsPolicy =
    "camera=(), microphone=(), geolocation=(), display-capture=(), usb=(), serial=(), hid=(), payment=()";

}  // namespace vornalith::config

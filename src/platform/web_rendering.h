// How the web views rasterize their pages, chosen once before any web process starts.
#pragma once

#include <gio/gio.h>

namespace vornalith::platform {

// Without a GPU (no DRM render node), WebKit's GL rendering runs in Mesa's software emulation, whose
// first frames of a page with text, borders and shadows take most of a second to draw and whose
// libraries cost the web process tens of MiB; WebKit's own CPU rasterizer draws them at once. Sets
// WebKit's CPU rendering switch then, unless the environment already decides. Call before threads start.
void prefer_cpu_rendering_without_gpu();

// Programs opened from the editor inherit its environment: a switch set above for our own web views
// is taken out of theirs.
void keep_rendering_choice_to_ourselves(GAppLaunchContext* context);

}  // namespace vornalith::platform

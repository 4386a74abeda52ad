/*
 * Looks for a DRM render node and, when there is none, sets WebKit's switch in this process's
 * environment, remembering that so that launched programs don't inherit it.
 */
#include "platform/web_rendering.h"

#include <glib.h>

#include <filesystem>
#include <string>

namespace vornalith::platform {

namespace {

constexpr const char* kCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// Stays false when the user's environment held the switch, which launched programs then keep.
bool cpu_rendering_set_here = false;

bool has_render_node() {
    std::error_code error;
    // A missing /dev/dri sets `error`, which ends the loop and counts as no GPU.
    for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

void prefer_cpu_rendering_without_gpu() {
    if (g_getenv(kCpuRendering) || has_render_node()) return;
    g_setenv(kCpuRendering, "1", TRUE);
    cpu_rendering_set_here = true;
}

void keep_rendering_choice_to_ourselves(GAppLaunchContext* context) {
    if (cpu_rendering_set_here) g_app_launch_context_unsetenv(context, kCpuRendering);
}

}  // namespace vornalith::platform

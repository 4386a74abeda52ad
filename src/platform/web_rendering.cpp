#include "platform/web_rendering.h"

#include <glib.h>

#include <filesystem>
#include <string>

namespace vornalith::platform {

namespace {

bool has_render_node() {
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

void prefer_cpu_rendering_without_gpu() {
    if (!has_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace vornalith::platform

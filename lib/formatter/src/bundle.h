// The formatter script, brotli-compressed, generated at build time by formatter/build.mjs.
#pragma once

#include <cstddef>

namespace vornalith::formatter {

struct FormatterBundle {
    const unsigned char* packed;  // null when the build has no formatter packages
    std::size_t packed_size;
    std::size_t plain_size;
};

extern const FormatterBundle kFormatterBundle;

}  // namespace vornalith::formatter
